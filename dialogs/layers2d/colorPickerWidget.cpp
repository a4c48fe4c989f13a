/*
 * Turns mouse drags and typed numbers into one hue, saturation and value colour, shows it and
 * stores it in the bound point. The field, the strip and the number edits all lead to
 * colorPickerWidget::onColorChanged, which keeps the colour, refreshes the parts named by the
 * flags and writes the point. A drag or a typed number leaves out the flag of the part it came
 * from, so that rounding does not move the marker or change the text under the user's hand.
 */
#include "dialogs/layers2d/colorPickerWidget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cstdlib>

#include "util/mColor.h"
#include "util/mTransferFunction.h"

namespace {

// Qt takes hues 0..359: 360 is red again.
QColor hsv(int hue, int saturation, int value) {
    // The double modulo also brings negative hues into range: -30 gives 330. Saturation and value
    // are clamped because fromHsv returns an invalid colour for parts out of range.
    return QColor::fromHsv(((hue % 360) + 360) % 360, std::clamp(saturation, 0, 255),
                           std::clamp(value, 0, 255), 255);
}

// Text without a leading number, an emptied edit included, counts as 0, and anything after the
// digits is ignored: "12x" is 12.
int typed_int(const QString& text) { return std::atoi(text.toLocal8Bit().constData()); }

int clamp255(int v) { return std::clamp(v, 0, 255); }

}  // namespace

ColorShowWidget::ColorShowWidget(QWidget* parent) : QFrame(parent) {}

void ColorShowWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillRect(contentsRect(), hsv(hue, saturation, value));
}

colorMixerWidget::colorMixerWidget(QWidget* parent) : QWidget(parent) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    // Column 0 has hue 0 and column 139 hue 360, which hsv() makes the same; row 0 has saturation
    // 255 and row 119 has 0. The brightness is fixed at 200, so the picture does not depend on the
    // current colour and is built once.
    for (int i = 0; i < kHeight; ++i)
        for (int j = 0; j < kWidth; ++j)
            image.setPixel(
                j, i,
                hsv(j * 360 / (kWidth - 1), (kHeight - 1 - i) * 255 / (kHeight - 1), 200).rgb());
    picture = QPixmap::fromImage(image);
    ++builds;
    if (parent)
        connect(this, SIGNAL(colorChanged(int, int, int, int)), parent,
                SLOT(onColorChanged(int, int, int, int)));
}

void colorMixerWidget::setColor(int h, int s, int v) {
    hue = h, saturation = s, value = v;
    // Whole-number division rounds down: hue 180 puts the marker at 180 * 139 / 360 = 69.
    // Saturation 255 is row 0.
    mx = h * (kWidth - 1) / 360;
    my = (kHeight - 1) - s * (kHeight - 1) / 255;
}

void colorMixerWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawPixmap(contentsRect().topLeft(), picture);
    painter.fillRect(QRect(mx - 9, my, 20, 2), Qt::black);
    painter.fillRect(QRect(mx, my - 9, 2, 20), Qt::black);
}

void colorMixerWidget::mousePressEvent(QMouseEvent* event) {
    if (std::abs(event->x() - mx) > 9 || std::abs(event->y() - my) > 9) return;
    dragging = true;
    lastX = event->x(), lastY = event->y();
}

void colorMixerWidget::mouseMoveEvent(QMouseEvent* event) {
    // Outside the contents the move is skipped and lastX and lastY stay, so on return the marker
    // makes up the whole distance at once.
    if (!dragging || !contentsRect().contains(event->pos())) return;
    // The marker keeps its offset from the pointer and stays on the field.
    mx = std::clamp(mx + event->x() - lastX, 0, kWidth - 1);
    my = std::clamp(my + event->y() - lastY, 0, kHeight - 1);
    hue = mx * 360 / (kWidth - 1);
    if (hue >= 360) hue = 0;
    saturation = (kHeight - 1 - my) * 255 / (kHeight - 1);
    lastX = event->x(), lastY = event->y();
    update();
    // Sent without kPickerField, because setColor would shift the marker: x = 69 gives hue 178,
    // and that maps back to 68.
    emit colorChanged(hue, saturation, value, kPickerHsvEdits | kPickerRgbEdits | kPickerStrip);
}

void colorMixerWidget::mouseReleaseEvent(QMouseEvent*) { dragging = false; }

LuminancePickerWidget::LuminancePickerWidget(QWidget* parent) : QWidget(parent) {
    if (parent)
        connect(this, SIGNAL(colorChanged(int, int, int, int)), parent,
                SLOT(onColorChanged(int, int, int, int)));
}

// A height of 120 gives 113. The lower limit of 1 keeps the divisions by span() valid while the
// widget has next to no height.
int LuminancePickerWidget::span() const { return std::max(1, height() - 1 - 2 * kMargin); }

void LuminancePickerWidget::setColor(int h, int s, int v) {
    hue = h, saturation = s, value = v;
    picture = QPixmap();
    my = (255 - v) * span() / 255;
}

void LuminancePickerWidget::resizeEvent(QResizeEvent*) {
    mx = width() - kMarker;
    my = (255 - value) * span() / 255;
}

void LuminancePickerWidget::paintEvent(QPaintEvent*) {
    const int w = width() - kMarker - 2, h = height() - 2 * kMargin - 2;
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (w > 0 && h > 0) {
        // The ramp depends on hue, saturation and size but not on the value, so dragging the
        // strip's own marker reuses the pixmap.
        if (picture.isNull() || picture.width() != w || picture.height() != h) {
            QImage image(w, h, QImage::Format_RGB32);
            for (int r = 0; r < h; ++r) {
                const QRgb c = hsv(hue, saturation, 255 - r * 255 / span()).rgb();
                for (int x = 0; x < w; ++x) image.setPixel(x, r, c);
            }
            picture = QPixmap::fromImage(image);
            ++builds;
        }
        painter.drawPixmap(1, kMargin + 1, picture);
    }
    QPolygon tip;
    tip << QPoint(mx, my) << QPoint(width(), my + kMarker) << QPoint(width(), my - kMarker);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::black);
    painter.drawPolygon(tip, Qt::OddEvenFill);
}

void LuminancePickerWidget::mousePressEvent(QMouseEvent* event) {
    if (std::abs(event->x() - mx) > 4 || std::abs(event->y() - my) > 4) return;
    dragging = true;
    lastX = event->x(), lastY = event->y();
}

void LuminancePickerWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging || !contentsRect().contains(event->pos())) return;
    my = std::clamp(my + event->y() - lastY, 0, span());
    value = 255 - my * 255 / span();
    lastX = event->x(), lastY = event->y();
    update();
    // Without kPickerStrip the cached ramp survives and the marker stays: at span 113, y = 56
    // gives value 129, which setColor would place at 55.
    emit colorChanged(hue, saturation, value, kPickerHsvEdits | kPickerRgbEdits);
}

void LuminancePickerWidget::mouseReleaseEvent(QMouseEvent*) { dragging = false; }

colorPickerWidget::colorPickerWidget(QWidget* parent) : QWidget(parent) {
    QHBoxLayout* outer = new QHBoxLayout(this);
    QGridLayout* grid = new QGridLayout;
    QHBoxLayout* pickers = new QHBoxLayout;
    outer->insertLayout(0, grid);
    outer->insertLayout(1, pickers);
    const char* names[6] = {QT_TR_NOOP("Hue"), QT_TR_NOOP("Saturation"), QT_TR_NOOP("Value"),
                            QT_TR_NOOP("Red"), QT_TR_NOOP("Green"),      QT_TR_NOOP("Blue")};
    for (int i = 0; i < 6; ++i) {
        QLabel* label = new QLabel(tr(names[i]), this);
        edits[i] = new QLineEdit(this);
        edits[i]->setFixedSize(40, 20);
        grid->addWidget(label, i % 3, i < 3 ? 0 : 2);
        grid->addWidget(edits[i], i % 3, i < 3 ? 1 : 3);
    }
    swatchWidget = new ColorShowWidget(this);
    swatchWidget->setMinimumWidth(160);
    grid->addWidget(swatchWidget, 3, 0, 1, 4);
    mixer = new colorMixerWidget(this);
    mixer->setMinimumSize(colorMixerWidget::kWidth, colorMixerWidget::kHeight);
    pickers->addWidget(mixer);
    luminance = new LuminancePickerWidget(this);
    luminance->setFixedWidth(20);
    pickers->addWidget(luminance);
    pickers->addStretch(1);
    // textEdited fires for typing only, not for setText, so the refresh in onColorChanged does not
    // come back here as new input.
    connect(edits[0], &QLineEdit::textEdited, this, &colorPickerWidget::on_lineEdit_hue_textEdited);
    connect(edits[1], &QLineEdit::textEdited, this,
            &colorPickerWidget::on_lineEdit_saturation_textEdited);
    connect(edits[2], &QLineEdit::textEdited, this,
            &colorPickerWidget::on_lineEdit_value_textEdited);
    connect(edits[3], &QLineEdit::textEdited, this, &colorPickerWidget::on_lineEdit_red_textEdited);
    connect(edits[4], &QLineEdit::textEdited, this,
            &colorPickerWidget::on_lineEdit_green_textEdited);
    connect(edits[5], &QLineEdit::textEdited, this,
            &colorPickerWidget::on_lineEdit_blue_textEdited);
    // Typed numbers and newly bound points go through the widget's own signal; drags of the field
    // and strip call the slot directly and do not emit it.
    connect(this, &colorPickerWidget::colorChanged, this, &colorPickerWidget::onColorChanged);
}

void colorPickerWidget::setColorControlPoint(mColorControlPoint* point) {
    // Set before the signal, because the slot writes into bound. A saturation of 0.25 becomes 64
    // and goes back as 64 / 255, about 0.251. Null only unbinds and leaves the shown colour.
    bound = point;
    if (!point) return;
    const int h = int(point->hue * 360 + 0.5f), s = int(point->saturation * 255 + 0.5f),
              v = int(point->value * 255 + 0.5f);
    emit colorChanged(h, s, v, kPickerHsvEdits | kPickerRgbEdits | kPickerField | kPickerStrip);
}

void colorPickerWidget::onColorChanged(int h, int s, int v, int flags) {
    hue = h, saturation = s, value = v;
    const float hf = h / 360.0f, sf = s / 255.0f, vf = v / 255.0f;
    float r = 0, g = 0, b = 0;
    // The conversion gets hue 360 as 0, while the point below still receives hf = 1.
    mcolor_hsv2rgb(hf >= 1 ? hf - 1 : hf, sf, vf, &r, &g, &b);
    if (flags & kPickerHsvEdits) {
        edits[0]->setText(QString::number(h));
        edits[1]->setText(QString::number(s));
        edits[2]->setText(QString::number(v));
    }
    if (flags & kPickerRgbEdits) {
        edits[3]->setText(QString::number(int(r * 255 + 0.5f)));
        edits[4]->setText(QString::number(int(g * 255 + 0.5f)));
        edits[5]->setText(QString::number(int(b * 255 + 0.5f)));
    }
    if (flags & kPickerField) {
        mixer->setColor(h, s, v);
        mixer->update();
    }
    if (flags & kPickerStrip) {
        luminance->setColor(h, s, v);
        luminance->update();
    }
    swatchWidget->hue = h, swatchWidget->saturation = s, swatchWidget->value = v;
    swatchWidget->update();
    if (!bound) return;
    bound->hue = hf;
    bound->saturation = sf;
    bound->value = vf;
    if (companionWidget) companionWidget->update();
}

void colorPickerWidget::typedHsv(int which, const QString& text) {
    const int n = typed_int(text);
    int c[3] = {hue, saturation, value};
    // An out-of-range number leaves the colour alone but its text stays: after "40", a further "0"
    // in the hue edit keeps hue 40.
    if (n < 0 || n > (which == 0 ? 360 : 255)) return;
    c[which] = n;
    emit colorChanged(c[0], c[1], c[2], kPickerRgbEdits | kPickerField | kPickerStrip);
}

void colorPickerWidget::typedRgb(int which, const QString& text) {
    const int n = typed_int(text);
    if (n < 0 || n > 255) return;
    int rgb[3];
    // The other two channels come from their edits, clamped because a refused entry such as 300
    // may still stand there.
    for (int i = 0; i < 3; ++i) rgb[i] = i == which ? n : clamp255(typed_int(edits[3 + i]->text()));
    // The value is the largest channel, taken from the whole numbers to avoid float rounding: 200,
    // 100, 50 gives 200.
    const int top = std::max({rgb[0], rgb[1], rgb[2]});
    int h = hue, s = 0;
    // A grey or black has no hue: the previous one stays.
    if (!(rgb[0] == rgb[1] && rgb[1] == rgb[2])) {
        float hf = 0, sf = 0, vf = 0;
        mcolor_rgb2hsv(rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, &hf, &sf, &vf);
        // A negative hue is moved up one turn: -0.25 becomes 0.75, or 270 degrees.
        if (hf < 0) hf += 1;
        h = int(hf * 360);
        s = int(sf * 255);
    }
    emit colorChanged(h, s, top, kPickerHsvEdits | kPickerField | kPickerStrip);
}

void colorPickerWidget::on_lineEdit_hue_textEdited(const QString& text) { typedHsv(0, text); }
void colorPickerWidget::on_lineEdit_saturation_textEdited(const QString& text) {
    typedHsv(1, text);
}
void colorPickerWidget::on_lineEdit_value_textEdited(const QString& text) { typedHsv(2, text); }
void colorPickerWidget::on_lineEdit_red_textEdited(const QString& text) { typedRgb(0, text); }
void colorPickerWidget::on_lineEdit_green_textEdited(const QString& text) { typedRgb(1, text); }
void colorPickerWidget::on_lineEdit_blue_textEdited(const QString& text) { typedRgb(2, text); }
