// Forms of fixed geometry fitted to their texts at the installed fonts: each text's box holds
// it, and nothing is pushed over its neighbour.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <vector>

#include "dialog_app.h"
#include "dialogs/formFit.h"
#include "dialogs/layers2d/contourDialog.h"
#include "dialogs/tools/FlowDialog.h"

namespace {

// Check boxes and push buttons are QAbstractButtons and count too; line edits do not.
bool holds_text(const QWidget* w) {
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w);
}

// Texts too wide for their box, and pairs of sibling widgets that overlap, over the form.
void check_form(QWidget* form) {
    const QList<QWidget*> all = form->findChildren<QWidget*>();
    for (QWidget* w : all) {
        // Widgets under a layout are placed by it, so only hand-placed ones are checked.
        if (!holds_text(w) || w->isWindow() || (w->parentWidget() && w->parentWidget()->layout()))
            continue;
        EXPECT_GE(w->width(), w->sizeHint().width()) << w->objectName().toStdString();
        EXPECT_LE(w->x() + w->width(), w->parentWidget()->width()) << w->objectName().toStdString();
    }
    for (QWidget* a : all) {
        if (!holds_text(a) || a->isWindow() || !a->parentWidget() || a->parentWidget()->layout())
            continue;
        // b is any sibling, with text or not, so a label running over a line edit is caught.
        // Siblings share a parent, which makes their geometry() comparable.
        for (QWidget* b : all) {
            if (b == a || b->parentWidget() != a->parentWidget() || b->isWindow()) continue;
            // Both boxes are trimmed by a pixel at top and bottom, so rows that overlap by up to
            // two pixels pass: boxes 22 high at y 10 and y 30 are trimmed to 11..30 and 31..50.
            EXPECT_FALSE(
                a->geometry().adjusted(0, 1, 0, -1).intersects(b->geometry().adjusted(0, 1, 0, -1)))
                << a->objectName().toStdString() << " over " << b->objectName().toStdString();
        }
    }
}

TEST(FormFit, TextsWidenTheirBoxAndPushTheirRowRight) {
    start_dialog_app();
    QWidget form;
    form.resize(200, 100);
    QLabel label("Automatic Steady Field Scale", &form);
    // The label ends at 50, 10 pixels before the edit. If its text needed 180 pixels, it would end
    // at 190 and the edit would run from 200 to 300, so the form would have to grow past its 200.
    label.setGeometry(10, 10, 40, 22);
    QLineEdit edit(&form);
    edit.setGeometry(60, 10, 100, 22);
    QLineEdit below(&form);
    below.setGeometry(60, 40, 100, 22);
    fit_form_to_texts(&form);
    EXPECT_GE(label.width(), label.sizeHint().width());
    EXPECT_GE(edit.x(), label.x() + label.width());
    EXPECT_EQ(edit.x() - (label.x() + label.width()), 10);  // the gap kept
    EXPECT_EQ(below.x(), 60);                               // other rows stay
    EXPECT_GE(form.width(), edit.x() + edit.width());
    check_form(&form);
}

TEST(FormFit, FlowAndContourDialogsHoldTheirTexts) {
    start_dialog_app();
    // Neither dialog is shown or fitted here, so the fitting must come from their constructors.
    FlowDialog flow(nullptr, nullptr);
    check_form(&flow);
    isoline_analysis_param ia;
    tagGraphicContourParam p = {1, 0xff00b050u, 0, 2, 0, 1, false, false, false, true};
    contourDialog contour(nullptr, &ia, &p, nullptr);
    check_form(&contour);
}

}  // namespace
