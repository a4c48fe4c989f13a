#pragma once
// Item delegates that paint a small colour ramp into the entries of a list or of a combo
// box's drop-down list, so that a choice shows its colours beside its name. A dialog creates
// the delegate with itself as parent and installs it with setItemDelegate().
#include <QImage>
#include <QItemDelegate>

class mTransferFunction;

// Ramps are pictures of 256 x 8 ARGB32 pixels, all rows alike, drawn scaled into the entry.
const int kRampWidth = 256;
const int kRampHeight = 8;

// Shading scheme 0..8 of the contour dialog ("No shading" is white); columns past the last
// whole band are transparent. A null image for another scheme.
QImage contour_scheme_ramp(int scheme);
// The colours of a transfer function along its 256 columns.
QImage transfer_function_ramp(const mTransferFunction& tf);
// The colours of nephogram_palette: 256 (families 0-3) or the 99 of the valued palette
// (family 4, words 99 and up), spread over the full width.
QImage nephogram_palette_ramp(int family);

// Base of the three: paints the ordinary entry, then the ramp and a black outline into a
// target rectangle of the entry.
class ColorRampDelegate : public QItemDelegate {
    Q_OBJECT
  public:
    explicit ColorRampDelegate(QObject* parent);

  protected:
    // Draws the ramp into the target (left, top, entry width + dw, entry height + dh) and
    // outlines it up to two pixels inside the entry's right and bottom edges.
    static void draw_ramp(QPainter* painter, const QRect& item, const QImage& ramp, int left,
                          int top, int dw, int dh);
};

// Rows 0-2: the stock transfer functions; the first 80 pixels are left to the text.
class ColorRampTransferFunction : public ColorRampDelegate {
    Q_OBJECT
  public:
    using ColorRampDelegate::ColorRampDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// Rows 0-8: the contour shading schemes; the first 80 pixels are left to the text.
class ColorRampContour : public ColorRampDelegate {
    Q_OBJECT
  public:
    using ColorRampDelegate::ColorRampDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// Rows 0-9 (one row for the valued family 4): the palettes of the chosen family, over the
// whole entry. Painting selects each row's palette into nephogram_palette and then the
// dialog's choice again. The dialog points both fields at its edited palette choice (family
// and palette index) right after creating the delegate; without them only the plain entry
// is painted.
class ColorRampNephogram : public ColorRampDelegate {
    Q_OBJECT
  public:
    using ColorRampDelegate::ColorRampDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    const int* paletteTheme = nullptr;  // enum_palette_theme 0-4, not owned
    const int* paletteIndex = nullptr;  // 0-9 within families 0-3, not owned
};
