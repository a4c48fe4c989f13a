/*
 * Colours a push button by rewriting its palette, which is also where the colour is read back
 * from: show() and pick() write it through set_face, and button_color() reads it. The buttons
 * share one style object, which setStyle() does not take over, so each is remembered when show()
 * gives it the style and released before the style is deleted.
 */
#include "dialogs/colorButton.h"

#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>

#include "dialogs/dialogSeams.h"

namespace {

void set_face(QPushButton* button, const QColor& color, const QPalette& base) {
    QPalette p(base);
    const QBrush brush(QColor(color.red(), color.green(), color.blue()), Qt::SolidPattern);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setBrush(g, QPalette::Button, brush);
    button->setPalette(p);
}

}  // namespace

colorButtonStyle::colorButtonStyle() : style_(QStyleFactory::create(QStringLiteral("Windows"))) {}

colorButtonStyle::~colorButtonStyle() {
    // A QPointer turns null when its button is destroyed, so buttons that died before the style
    // are skipped.
    for (QPushButton* b : buttons_)
        if (b) b->setStyle(nullptr);
    delete style_;
}

void colorButtonStyle::show(QPushButton* button, unsigned int color, const QPalette& base) {
    set_face(button, QColor((color >> 16) & 0xff, (color >> 8) & 0xff, color & 0xff), base);
    // A button that already has the style is not recorded twice.
    if (style_ && button->style() != style_) {
        button->setStyle(style_);
        buttons_.emplace_back(button);
    }
}

bool colorButtonStyle::pick(QPushButton* button, const QPalette& base, unsigned int& packed) {
    const QColor chosen = dialog_seams().pick_color(button_color(button));
    if (!chosen.isValid()) return false;
    set_face(button, chosen, base);
    packed =
        (unsigned(chosen.red()) << 16) | (unsigned(chosen.green()) << 8) | unsigned(chosen.blue());
    return true;
}

QColor button_color(const QPushButton* button) {
    return button->palette().color(QPalette::Current, QPalette::Button);
}
