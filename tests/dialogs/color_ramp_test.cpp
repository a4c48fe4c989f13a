// The colour-ramp delegates: ramp pictures and what each delegate paints into an entry.
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QWidget>

#include <cstring>
#include <memory>
#include <gtest/gtest.h>

#include "dialog_app.h"
#include "dialogs/layers2d/ColorRampDelegate.h"
#include "dialogs/layers2d/contourDialog.h"
#include "util/mColor.h"
#include "util/mColorTables.h"
#include "util/mPalette.h"
#include "util/mTransferFunctionFile.h"

namespace {

// Forces the top byte to ff and keeps the low 24 bits, so a table colour can be compared with a
// pixel whatever its own top byte holds: 0x00123456 becomes 0xff123456.
QRgb opaque(unsigned int packed) { return 0xff000000u | (packed & 0xffffffu); }

// Every row of the ramp equals the first.
bool rows_alike(const QImage& ramp) {
    for (int y = 1; y < ramp.height(); ++y)
        if (std::memcmp(ramp.constScanLine(0), ramp.constScanLine(y), ramp.bytesPerLine()) != 0)
            return false;
    return true;
}

// The fixture's twelve-entry model has rows beyond the last ramp of each delegate tested on it,
// and `plain` paints the same entry without a ramp as the reference. A test compares the two
// pictures, which keeps it independent of fonts and style.
class ColorRampTest : public testing::Test {
  protected:
    void SetUp() override {
        // A QWidget needs an existing QApplication, so the widget is made here after the start and
        // not as a plain member, which would be built before SetUp.
        start_dialog_app();
        widget.reset(new QWidget);
        for (int i = 0; i < 12; ++i) model.appendRow(new QStandardItem(QString("entry %1").arg(i)));
    }
    // One entry painted by a delegate on a white picture.
    QImage paint(const QItemDelegate& delegate, int row, QSize size = QSize(300, 20)) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.initFrom(widget.get());
        // Set after initFrom, which overwrites the rectangle with the widget's own.
        option.rect = QRect(QPoint(0, 0), size);
        option.state &= ~QStyle::State_Selected;
        delegate.paint(&painter, option, model.index(row, 0));
        return image;
    }
    QStandardItemModel model;
    std::unique_ptr<QWidget> widget;
    QItemDelegate plain;
};

TEST_F(ColorRampTest, ContourSchemesFillWholeBandsAndLeaveTheRestTransparent) {
    struct Case {
        int scheme;
        const unsigned int* colors;
        // Each of the `bands` colours fills `columns` whole columns, 256 / bands rounded down: 20
        // bands get 12 columns each and use 240 of the 256.
        int bands, columns;
    } cases[] = {
        {1, MCOLOR_SHADE_RAINBOW, 20, 12},
        {2, MCOLOR_SHADE_AQUA, 6, 42},
        {3, MCOLOR_ColorMap_RainbowSmall24, 24, 10},
        {4, MCOLOR_ColorMap_BlueGreenYellowRed, 21, 12},
        {5, MCOLOR_ColorMap_WhiteGreen, 254, 1},
        {8, MCOLOR_ColorMap_WhiteGray, 85, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scheme);
        const QImage ramp = contour_scheme_ramp(c.scheme);
        ASSERT_EQ(ramp.size(), QSize(256, 8));
        EXPECT_TRUE(rows_alike(ramp));
        for (int x = 0; x < 256; ++x) {
            // For scheme 2 the painted part ends at 6 * 42 = 252: column 251 is in band 5, while
            // columns 252 to 255 must be fully transparent.
            const QRgb want = x < c.bands * c.columns ? opaque(c.colors[x / c.columns]) : 0u;
            ASSERT_EQ(ramp.pixel(x, 3), want) << "column " << x;
        }
    }
    const QImage none = contour_scheme_ramp(0);
    EXPECT_EQ(none.pixel(0, 0), 0xffffffffu);
    EXPECT_EQ(none.pixel(255, 7), 0xffffffffu);
    EXPECT_TRUE(contour_scheme_ramp(9).isNull());
    EXPECT_TRUE(contour_scheme_ramp(-1).isNull());
}

TEST_F(ColorRampTest, ContourDelegateLeavesTheTextItsEightyPixels) {
    ColorRampContour delegate(nullptr);
    const QImage entry = paint(delegate, 2);  // "Aqua" over 300 x 20
    EXPECT_EQ(entry.copy(0, 0, 79, 20), paint(plain, 2).copy(0, 0, 79, 20));
    // Target x from 80 over 218 pixels, y from 1 over 17; outline on its top and left, and
    // two pixels inside the entry's right and bottom edges.
    EXPECT_EQ(entry.pixel(80, 10), 0xff000000u);
    EXPECT_EQ(entry.pixel(150, 1), 0xff000000u);
    EXPECT_EQ(entry.pixel(297, 10), 0xff000000u);
    EXPECT_EQ(entry.pixel(150, 17), 0xff000000u);
    // Target column 85 is 5 into the picture, about source column 5 * 256 / 218 = 5, inside the
    // first 42-column band.
    EXPECT_EQ(entry.pixel(85, 10), opaque(MCOLOR_SHADE_AQUA[0]));
    EXPECT_EQ(entry.pixel(250, 10), opaque(MCOLOR_SHADE_AQUA[4]));  // source column 199
    EXPECT_EQ(entry.pixel(290, 10), opaque(MCOLOR_SHADE_AQUA[5]));
    // Rows past the nine schemes get the plain entry only.
    EXPECT_EQ(paint(delegate, 9), paint(plain, 9));
}

TEST_F(ColorRampTest, TransferFunctionDelegatePaintsTheFirstThreeRowsOnly) {
    ASSERT_FALSE(stockTransferFunctions[0].colorControlPoints.empty());
    ColorRampTransferFunction delegate(nullptr);
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(paint(delegate, row) != paint(plain, row), row < 3);
    }
    // The ramp is the function's colours at i / 255.
    const mTransferFunction& tf = stockTransferFunctions[1];
    const QImage ramp = transfer_function_ramp(tf);
    EXPECT_TRUE(rows_alike(ramp));
    for (int i : {0, 100, 255}) {
        float h, s, v, r, g, b;
        tf.mapColor(i / 255.0f, &h, &s, &v);
        mcolor_hsv2rgb(h, s, v, &r, &g, &b);
        // The conversion to int cuts off the fraction, so the expected value must do the same: 0.5
        // * 255 = 127.5 gives 127.
        EXPECT_EQ(ramp.pixel(i, 0), qRgba(int(r * 255), int(g * 255), int(b * 255), 255)) << i;
    }
}

TEST_F(ColorRampTest, PaletteDelegateShowsTheFamilyAndKeepsTheChoice) {
    ColorRampNephogram delegate(nullptr);
    int family = PALETTE_THEME_VALUED, index = 0;
    // The delegate gets addresses, not values, so the later assignments to `family` and `index`
    // reach it with no further call.
    delegate.paletteTheme = &family;
    delegate.paletteIndex = &index;
    // The valued family: one entry, its 99 colours over the full width.
    const QImage entry = paint(delegate, 0, QSize(259, 11));  // target 256 x 8 at (1, 1)
    EXPECT_EQ(paint(delegate, 1), paint(plain, 1));
    // The ramp function takes only the family; the palette within it is the one selected
    // beforehand.
    mcolor_select_palette(PALETTE_THEME_VALUED, 0);
    const QImage ramp = nephogram_palette_ramp(PALETTE_THEME_VALUED);
    // Integer division spreads 99 colours over 256 columns with no gap: colour 0 takes columns 0
    // and 1, colour 1 takes 2 to 4, colour 98 ends at 255. The colours are read from table
    // position 99 onward.
    for (int i = 0; i < 99; ++i)
        for (int x = i * 256 / 99; x < (i + 1) * 256 / 99; ++x)
            ASSERT_EQ(ramp.pixel(x, 0), opaque(unsigned(valued_palette_BD2E[99 + i]))) << x;
    EXPECT_EQ(entry.pixel(128, 5), ramp.pixel(127, 4));
    // Families 0-3: ten entries of 256 colours; afterwards the chosen palette is current.
    family = PALETTE_THEME_INFRARED;
    index = 3;
    for (int row = 0; row < 10; ++row) {
        SCOPED_TRACE(row);
        EXPECT_NE(paint(delegate, row), paint(plain, row));
        // The current palette is shared state: painting row 7, say, must still leave palette 3 in
        // it, since `index` is 3.
        EXPECT_EQ(std::memcmp(nephogram_palette, palette_infrored[3], sizeof nephogram_palette), 0);
    }
    EXPECT_EQ(paint(delegate, 10), paint(plain, 10));
    mcolor_select_palette(PALETTE_THEME_INFRARED, 7);
    const QImage seven = nephogram_palette_ramp(PALETTE_THEME_INFRARED);
    for (int x = 0; x < 256; ++x) ASSERT_EQ(seven.pixel(x, 0), opaque(palette_infrored[7][x])) << x;
}

// A picture of the dialog with its scheme list open, for a person to look at.
TEST_F(ColorRampTest, ContourDialogWithItsSchemeListOpen) {
    isoline_analysis_param ia;
    ia.by_range = true;
    ia.level_step = 4;
    tagGraphicContourParam p = {1, 0xff00b050u, 0, 2, 0, 1, false, false, false, true};
    contourDialog dialog(nullptr, &ia, &p, nullptr);
    dialog.show();
    QComboBox* schemes = dialog.findChild<QComboBox*>("comboBox_shadeScheme");
    ASSERT_NE(schemes, nullptr);
    schemes->showPopup();
    QApplication::processEvents();
    // The open list is a window of its own and is missing from dialog.grab(), so it is grabbed
    // separately and placed by its position relative to the dialog.
    QWidget* popup = schemes->view()->window();
    ASSERT_TRUE(popup->isVisible());
    const QRect where(dialog.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->size());
    // QRect::right() is left + width - 1, hence the + 1; the picture grows where the list hangs
    // out past the dialog's right or bottom edge.
    QImage picture(dialog.size().expandedTo(QSize(where.right() + 1, where.bottom() + 1)),
                   QImage::Format_ARGB32);
    picture.fill(Qt::gray);
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, dialog.grab());
    painter.drawPixmap(where.topLeft(), popup->grab());
    painter.end();
    const std::string path = dialog_output_dir() + "/contour_dialog_schemes.png";
    EXPECT_TRUE(picture.save(QString::fromStdString(path)));
    // The open list shows the Aqua ramp.
    int aqua = 0;
    for (int y = where.top(); y <= where.bottom(); ++y)
        for (int x = where.left(); x <= where.right(); ++x)
            if (picture.pixel(x, y) == opaque(MCOLOR_SHADE_AQUA[3])) ++aqua;
    EXPECT_GT(aqua, 50);
    schemes->hidePopup();
}

}  // namespace
