/*
 * Builds small colour ramp images and paints them into list items. Each paint() lets QItemDelegate
 * draw the item, picks a ramp by row number and passes it to draw_ramp, which stretches and frames
 * it. A row without a ramp keeps the plain item. The nephogram ramp reads the global
 * nephogram_palette, so the wanted palette must be selected before it is built.
 */
#include "dialogs/layers2d/ColorRampDelegate.h"

#include <QPainter>

#include "util/mColor.h"
#include "util/mColorTables.h"
#include "util/mPalette.h"
#include "util/mTransferFunctionFile.h"

namespace {

struct ShadeTable {
    const unsigned int* colors;
    int count;
};

// The colours of each shading scheme, by scheme number; scheme 0 is one white band.
ShadeTable shade_table(int scheme) {
    // Static because the returned table points at it after the call.
    static const unsigned int white = 0xffffffu;
    switch (scheme) {
        case 0: return {&white, 1};
        case 1: return {MCOLOR_SHADE_RAINBOW, 20};
        case 2: return {MCOLOR_SHADE_AQUA, 6};
        case 3: return {MCOLOR_ColorMap_RainbowSmall24, 24};
        case 4: return {MCOLOR_ColorMap_BlueGreenYellowRed, 21};
        case 5: return {MCOLOR_ColorMap_WhiteGreen, 254};
        case 6: return {MCOLOR_ColorMap_WhiteBlue, 254};
        case 7: return {MCOLOR_ColorMap_WhiteYellowOrangeRed, 254};
        case 8: return {MCOLOR_ColorMap_WhiteGray, 85};
        default: return {nullptr, 0};
    }
}

QImage blank_ramp() {
    QImage ramp(kRampWidth, kRampHeight, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, and a ramp may leave columns at its right end
    // unpainted.
    ramp.fill(Qt::transparent);
    return ramp;
}

void fill_column(QImage& ramp, int column, QRgb color) {
    for (int y = 0; y < kRampHeight; ++y) reinterpret_cast<QRgb*>(ramp.scanLine(y))[column] = color;
}

QRgb opaque(unsigned int packed) {
    int r, g, b;
    mcolor_get_component(packed, r, g, b);
    return qRgba(r, g, b, 255);
}

}  // namespace

QImage contour_scheme_ramp(int scheme) {
    const ShadeTable t = shade_table(scheme);
    if (!t.colors) return QImage();
    QImage ramp = blank_ramp();
    // Whole columns per colour: if kRampWidth is 256, 20 colours get 12 columns each and the last
    // 16 stay transparent. A table with more colours than columns would draw nothing.
    const int per = kRampWidth / t.count;
    for (int k = 0; k < t.count; ++k)
        for (int c = k * per; c < (k + 1) * per; ++c) fill_column(ramp, c, opaque(t.colors[k]));
    return ramp;
}

QImage transfer_function_ramp(const mTransferFunction& tf) {
    QImage ramp = blank_ramp();
    for (int i = 0; i < kRampWidth; ++i) {
        float h = 0, s = 0, v = 0, r = 0, g = 0, b = 0;
        tf.mapColor(i / 255.0f, &h, &s, &v);
        mcolor_hsv2rgb(h, s, v, &r, &g, &b);
        fill_column(ramp, i, qRgba(int(r * 255), int(g * 255), int(b * 255), 255));
    }
    return ramp;
}

QImage nephogram_palette_ramp(int family) {
    QImage ramp = blank_ramp();
    const bool valued = family == PALETTE_THEME_VALUED;
    const int n = valued ? kValuedPaletteEntries : kPaletteSize;
    const int first = valued ? kValuedPaletteEntries : 0;
    for (int i = 0; i < n; ++i)
        for (int c = i * kRampWidth / n; c < (i + 1) * kRampWidth / n; ++c)
            fill_column(ramp, c, opaque(nephogram_palette[first + i]));
    return ramp;
}

ColorRampDelegate::ColorRampDelegate(QObject* parent) : QItemDelegate(parent) {}

// dw and dh must match left and top so that the image ends on the frame. For an item 200 wide at x
// = 0, left = 80 and dw = -82 cover 80 to 197, and the right line is drawn at 199 - 2 = 197.
void ColorRampDelegate::draw_ramp(QPainter* painter, const QRect& item, const QImage& ramp,
                                  int left, int top, int dw, int dh) {
    const int right = item.left() + item.width() - 1, bottom = item.top() + item.height() - 1;
    painter->save();
    painter->drawImage(QRectF(left, top, item.width() + dw, item.height() + dh), ramp,
                       QRectF(0, 0, kRampWidth, kRampHeight));
    painter->setPen(Qt::black);
    painter->drawLine(left, bottom - 2, right - 2, bottom - 2);
    painter->drawLine(right - 2, bottom - 2, right - 2, top);
    painter->drawLine(right - 2, top, left, top);
    painter->drawLine(left, top, left, bottom - 2);
    painter->restore();
}

void ColorRampTransferFunction::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    // The base class paints first, since the ramp then covers the item from 80 pixels on and
    // leaves the space before it for the text.
    QItemDelegate::paint(painter, option, index);
    const int row = index.row();
    if (row < 0 || row >= TRANSFERFUNCTION_COUNT) return;
    const QRect& r = option.rect;
    draw_ramp(painter, r, transfer_function_ramp(stockTransferFunctions[row]), r.left() + 80,
              r.top(), -82, -2);
}

void ColorRampContour::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QItemDelegate::paint(painter, option, index);
    const QImage ramp = contour_scheme_ramp(index.row());
    // Rows past the last scheme have a null ramp.
    if (ramp.isNull()) return;
    const QRect& r = option.rect;
    draw_ramp(painter, r, ramp, r.left() + 80, r.top() + 1, -82, -3);
}

void ColorRampNephogram::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QItemDelegate::paint(painter, option, index);
    if (!paletteTheme || !paletteIndex) return;
    const int family = *paletteTheme, row = index.row();
    const int rows = family == PALETTE_THEME_VALUED ? 1 : kPalettesPerTheme;
    if (family < 0 || family > PALETTE_THEME_VALUED || row < 0 || row >= rows) return;
    // The ramp is built from global state, so the row's palette is selected just for that and the
    // one at *paletteIndex is put back at once. Without the second call, painting the list would
    // change the palette in use.
    mcolor_select_palette(enum_palette_theme(family), row);
    const QImage ramp = nephogram_palette_ramp(family);
    mcolor_select_palette(enum_palette_theme(family), *paletteIndex);
    const QRect& r = option.rect;
    draw_ramp(painter, r, ramp, r.left() + 1, r.top() + 1, -3, -3);
}
