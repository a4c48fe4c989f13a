// The shapefile and KML style dialogs on layers read from a polygon shapefile written here with
// shapelib and a 10-line KML document, each result read back from the layer's style record.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>

#include <shapefil.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>

#include "dialog_app.h"
#include "dialogs/colorButton.h"
#include "dialogs/dialogShell.h"
#include "dialogs/layers2d/vectorStyleDialog.h"
#include "layers/layer_fixture.h"
#include "map/vector/mKmlReader.h"
#include "map/vector/mShapeReader.h"
#include "map/vector/vector_fixture.h"

namespace {

// A square polygon, 100..110 E, 20..30 N.
std::string polygon_shapefile() {
    using namespace vector_fixture;
    // One shape with a single ring; the returned path is what SetUp hands to read_shape.
    return write_shp("square", SHPT_POLYGON, {{SHPT_POLYGON, {ring(100, 20, 110, 30, true)}}});
}

// Writes the same square as a closed ring: five longitude,latitude pairs, the last repeating the
// first. The reader must turn it into exactly one raw line, which SetUp asserts.
std::string kml_file() {
    // The qualified name is needed: a bare path here would mean the string being initialised.
    const std::string path = vector_fixture::path("ring.kml");
    vector_fixture::write_text(path,
                               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
                               "<Placemark><name>ring</name>\n"
                               "<Polygon><outerBoundaryIs><LinearRing>\n"
                               "<coordinates>\n"
                               "100,20 110,20 110,30 100,30 100,20\n"
                               "</coordinates>\n"
                               "</LinearRing></outerBoundaryIs></Polygon>\n"
                               "</Placemark>\n"
                               "</kml>\n");
    return path;
}

// Keeps one layer of each kind and at most one dialog, on either of them. The number 0 or 1 passed
// around as which picks the layer, the dialog and the style record together.
class VectorStyleDialogTest : public LayerFixture {
  protected:
    void SetUp() override {
        LayerFixture::SetUp();
        start_dialog_app();
        // The hook captures this fixture, so TearDown has to take it out again before the object
        // is gone.
        dialog_shell().repaint = [this] { ++repaints; };
        micaps_map shapes;
        int kind = 0;
        ASSERT_EQ(read_shape(polygon_shapefile().c_str(), shapes, kind), 0);
        // The kind filled in by read_shape goes on to the layer, so the read has to succeed first.
        shape.reset(new mGraphicLayerEsriShape("square.shp", nullptr, shapes, kind));
        micaps_map lines;
        ASSERT_EQ(read_googlekml(kml_file().c_str(), lines), 0);
        ASSERT_EQ(lines.raw_lines.size(), 1u);
        kml.reset(new mGraphicLayerGoogleKml("ring.kml", lines, nullptr));
    }
    // The dialog goes first because it holds a raw pointer to a layer, and the layers go before
    // the base fixture is torn down.
    void TearDown() override {
        dialog.reset();
        shape.reset();
        kml.reset();
        dialog_shell().repaint = nullptr;
        LayerFixture::TearDown();
    }
    // Opens the twin of the given kind (0 shapefile, 1 KML).
    void open(int which) {
        // The new dialog is constructed before reset deletes the old one, and it reads the style
        // the layer holds at that moment.
        if (which == 0) dialog.reset(new EsriShapeDialog(shape.get(), nullptr));
        else dialog.reset(new GoogleKmlDialog(kml.get(), nullptr));
        dialog->show();
    }
    // Returns a copy, so a value kept from before an edit does not change with the layer.
    tagGraphicVectorStyle stored(int which) const {
        if (which == 0) return shape->get_shape_param();
        return kml->get_kml_param();
    }
    // A missing widget is reported under its name and null is returned; a fatal assertion cannot
    // be used in a function that returns a value.
    template <class T>
    T* child(const char* name) {
        T* w = dialog->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void press(QDialogButtonBox::StandardButton which) {
        child<QDialogButtonBox>("buttonBox")->button(which)->click();
    }

    std::unique_ptr<mGraphicLayerEsriShape> shape;
    std::unique_ptr<mGraphicLayerGoogleKml> kml;
    std::unique_ptr<QDialog> dialog;
    int repaints = 0;
};

TEST_F(VectorStyleDialogTest, TwinsShowTheLayersStyle) {
    const char* names[2] = {"EsriShapeDialog", "GoogleKmlDialog"};
    const char* titles[2] = {"ESRI Shape Properties", "Google KML Properties"};
    // The twins differ in their default line colour only; the fill colour checked below is the
    // same for both.
    const QRgb lines[2] = {qRgb(0xFF, 0xC0, 0x00), qRgb(0xFF, 0x00, 0x00)};
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(names[which]);
        open(which);
        EXPECT_EQ(dialog->objectName(), QString(names[which]));
        EXPECT_EQ(dialog->windowTitle(), QString(titles[which]));
        // The default line colour carries alpha 255: the face shows it opaque all the same.
        EXPECT_EQ(button_color(child<QPushButton>("pushButton_lineColor")).rgb(), lines[which]);
        // QColor::rgb() gives alpha as 255, just as qRgb does, so the comparison rests on the
        // three colour channels.
        EXPECT_EQ(button_color(child<QPushButton>("pushButton_filledColor")).rgb(),
                  qRgb(0xBE, 0x44, 0x44));
        EXPECT_EQ(child<QLineEdit>("lineEdit_lineWidth")->text(), QString("1"));
        QComboBox* style = child<QComboBox>("comboBox_lineStyle");
        // Fatal, since the text of row 2 is read next.
        ASSERT_EQ(style->count(), 3);
        EXPECT_EQ(style->itemText(2), QString("Dotted"));
        EXPECT_EQ(style->currentIndex(), 0);
        EXPECT_TRUE(child<QCheckBox>("checkBox_fillPolygons")->isChecked());
    }
}

// Width and style as typed, negative widths as 0, the fill switch, and the picked colours
// stored with alpha 0; Apply repaints and a later Cancel keeps what it wrote.
TEST_F(VectorStyleDialogTest, ApplyStoresTheFormAndCancelKeepsIt) {
    struct Case {
        const char* width;
        // The leading number counts and the result is held at 0 or above: "12px" gives 12, "wide"
        // has no digits and gives 0, "-4" is raised to 0.
        int style, expected_width;
    } cases[] = {{"3", 2, 3}, {"-4", 1, 0}, {"wide", 0, 0}, {"12px", 2, 12}};
    for (int which = 0; which < 2; ++which)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(which) + " " + c.width);
            open(which);
            child<QLineEdit>("lineEdit_lineWidth")->setText(c.width);
            child<QComboBox>("comboBox_lineStyle")->setCurrentIndex(c.style);
            // The counter runs on through all cases, so the check is on the difference: one Apply,
            // one repaint.
            const int before = repaints;
            press(QDialogButtonBox::Apply);
            EXPECT_EQ(repaints, before + 1);
            // The record is read only after Cancel, which shows that closing this way does not
            // undo the Apply.
            press(QDialogButtonBox::Cancel);
            EXPECT_EQ(stored(which).line_width, c.expected_width);
            EXPECT_EQ(stored(which).line_style, c.style);
        }

    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which);
        SeamRecorder seams;
        open(which);
        // The recorder answers the next pick with this colour, so it is set anew before each
        // button is clicked.
        seams.answer = QColor(0x12, 0x34, 0x56);
        child<QPushButton>("pushButton_lineColor")->click();
        seams.answer = QColor(0, 0x80, 0);
        child<QPushButton>("pushButton_filledColor")->click();
        // The recorder holds the starting colour of the latest pick: the fill button's own colour,
        // not the line colour picked just before.
        EXPECT_EQ(seams.initial.rgb(), qRgb(0xBE, 0x44, 0x44));  // started from the face
        child<QCheckBox>("checkBox_fillPolygons")->setChecked(false);
        press(QDialogButtonBox::Ok);
        // An opaque QColor has the value 0xFF123456; the record must have the top byte cleared.
        EXPECT_EQ(stored(which).line_color, 0x123456u);
        EXPECT_EQ(stored(which).fill_color, 0x008000u);
        EXPECT_EQ(stored(which).fill_flag, 0);
    }
}

// A cancelled pick changes neither button nor record; picking and then cancelling the
// dialog leaves the layer as it was.
TEST_F(VectorStyleDialogTest, CancelledPicksAndDialogsChangeNothing) {
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which);
        const tagGraphicVectorStyle before = stored(which);
        SeamRecorder seams;
        open(which);
        QPushButton* line = child<QPushButton>("pushButton_lineColor");
        const QColor face = button_color(line);
        // An invalid QColor is how Qt's colour dialog reports a cancelled pick.
        seams.answer = QColor();  // cancelled
        line->click();
        EXPECT_EQ(seams.picks, 1);
        EXPECT_EQ(button_color(line), face);
        press(QDialogButtonBox::Ok);
        // The whole value is compared, alpha included. The default has alpha 255 and a picked
        // colour is stored with 0, so writing the untouched button colour back in the picked form
        // would show up here.
        EXPECT_EQ(stored(which).line_color, before.line_color);

        // A fresh dialog starts from the layer again; this time the pick succeeds but is never
        // applied.
        open(which);
        seams.answer = QColor(0, 0, 255);
        child<QPushButton>("pushButton_lineColor")->click();
        child<QLineEdit>("lineEdit_lineWidth")->setText("7");
        press(QDialogButtonBox::Cancel);
        EXPECT_EQ(stored(which).line_color, before.line_color);
        EXPECT_EQ(stored(which).line_width, before.line_width);
    }
}

// Without a toolkit no fill list can be recorded: the new fill colour and the rest of the
// style are taken all the same.
TEST_F(VectorStyleDialogTest, WholeStyleTakenWithoutABatchList) {
    // Called after SetUp has built both layers, so it is the style change that has to do without
    // the toolkit.
    mgral::uninit();
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which);
        SeamRecorder seams;
        open(which);
        seams.answer = QColor(0x20, 0x40, 0x60);
        child<QPushButton>("pushButton_filledColor")->click();
        child<QLineEdit>("lineEdit_lineWidth")->setText("5");
        child<QComboBox>("comboBox_lineStyle")->setCurrentIndex(1);
        press(QDialogButtonBox::Ok);
        const tagGraphicVectorStyle s = stored(which);
        EXPECT_EQ(s.fill_color, 0x204060u);
        EXPECT_EQ(s.line_width, 5);
        EXPECT_EQ(s.line_style, 1);
        // The line colour was not picked and must still be the layer's own; the mask leaves alpha
        // out of the comparison.
        EXPECT_EQ(s.line_color & 0xFFFFFF, which == 0 ? 0xFFC000u : 0xFF0000u);
        // 0 stands for no recorded list, the expected state here although the new fill colour was
        // stored.
        EXPECT_EQ(which == 0 ? shape->polygon_batch_list() : kml->polygon_batch_list(), 0u);
    }
}

}  // namespace
