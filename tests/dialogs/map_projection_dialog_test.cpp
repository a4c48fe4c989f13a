// "Projection and Map" on the shipped base map with counting shell hooks: what reaches the
// projection, the map, the home view and the zoom area, and what is refused.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "dialog_app.h"
#include "dialogs/colorButton.h"
#include "dialogs/dialogShell.h"
#include "dialogs/tools/mapProjectionDialog.h"
#include "graphics/mGraphicComponent.h"
#include "map/core/mMapCountries.h"
#include "map/core/mMapProjection.h"
#include "map/core/mMapProvinces.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"
#include "mgral/mgral.h"
#include "support/mgral_recording.h"

namespace {

// Drives the projection dialog through its child widgets, found by object name, and checks what
// each Apply or OK changes. SetUp puts the process-wide projection, theme and shell hooks into a
// known state; open() must come after it, since the form is filled from that state and from the
// map. The hooks count renewals, home views and repaints and collect zoom rectangles, so a test
// can tell which follow-up work a button press caused. The other results are read from proj_param,
// the map's parameters and the dialog's working colours.
class MapProjectionDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        start_dialog_app();
        mgral_recording::install();
        mgral::setDimension(0);
        mgral::setupProjectionViewport(800, 600);
        // Country 156 is also the code the map is built with below, so the dialog opens on that
        // country's row.
        set_map_projection(156);
        // A fatal failure here makes gtest skip the test body but still run TearDown, where
        // resetting the empty pointers is harmless.
        ASSERT_TRUE(renew());
        map.reset(new mGraphicMap(nullptr, 156));
        mGraphicComponent::theme = GRAPHICS_THEME_MODERN;
        // Counts the call before doing the real work, so a renewal that fails is counted too.
        // Tests that call renew() directly leave the count alone.
        dialog_shell().renew_projection = [this] {
            ++renewals;
            return renew();
        };
        dialog_shell().restore_home_view = [this] { ++homes; };
        dialog_shell().set_zoom_area = [this](const QRectF& r) { zooms.push_back(r); };
        // Reads the member at each call, so a test can switch the dimension while the dialog is
        // already open.
        dialog_shell().view_dimension = [this] { return dimension; };
        dialog_shell().repaint = [this] { ++repaints; };
    }
    // The dialog goes first because it was given a raw pointer to the map. The hooks are then
    // replaced because their lambdas capture this fixture, which gtest destroys after the test.
    void TearDown() override {
        dialog.reset();
        map.reset();
        dialog_shell() = tagDialogShellHooks();
        mgral::uninit();
    }
    // Builds the handles from whatever proj_param holds at the moment, for the same 800 x 600
    // viewport as SetUp; a return code of 0 means success.
    static bool renew() {
        return renew_projection_handles(proj_param.ProjectionType, 800, 600,
                                        proj_param.ProjectionCenterLon,
                                        proj_param.ProjectionCenterLat, 0.25f) == 0;
    }
    void open() { dialog.reset(new mapProjectionDialog(map.get(), nullptr)); }
    template <class W>
    W* child(const char* name) const {
        // EXPECT only records the missing name and carries on, so callers that use the result at
        // once need a name that exists with type W.
        W* w = dialog->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // setText keeps text that a validator would stop at the keyboard, so out-of-range values such
    // as "90.5" get as far as the button press.
    void type(const char* name, const QString& text) { child<QLineEdit>(name)->setText(text); }
    void press(QDialogButtonBox::StandardButton which) {
        QTest::mouseClick(child<QDialogButtonBox>("buttonBox")->button(which), Qt::LeftButton);
    }
    // The table row doubles as the combo box index; -1 means that the code is not in the table.
    int country_row(int code) const {
        for (int r = 0; r < MAP_COUNTRY_COUNT; ++r)
            if (mMapCountries[r].code == code) return r;
        return -1;
    }

    std::unique_ptr<mGraphicMap> map;
    std::unique_ptr<mapProjectionDialog> dialog;
    int renewals = 0, homes = 0, repaints = 0, dimension = 0;
    std::vector<QRectF> zooms;
};

TEST_F(MapProjectionDialogTest, CentresOnTheBoundsAreTakenAndAloneRenewTheHandlesOnce) {
    open();
    // Combo rows count from 0 and projection types from 1, so row 2, chosen below, is stored as
    // type 3.
    EXPECT_EQ(child<QComboBox>("comboBox_projectionType")->currentIndex(),
              proj_param.ProjectionType - 1);
    EXPECT_EQ(child<QComboBox>("comboBox_countryRegion")->currentIndex(), country_row(156));
    type("lineEdit_projectionLatitude", "90");
    type("lineEdit_projectionLongitude", "-180");
    child<QComboBox>("comboBox_projectionType")->setCurrentIndex(2);  // north hemisphere
    press(QDialogButtonBox::Apply);
    EXPECT_EQ(proj_param.ProjectionType, 3);
    EXPECT_EQ(proj_param.ProjectionCenterLat, 90.0f);
    EXPECT_EQ(proj_param.ProjectionCenterLon, -180.0f);
    EXPECT_EQ(renewals, 1);
    EXPECT_EQ(homes, 0);
    EXPECT_TRUE(zooms.empty());
    EXPECT_EQ(repaints, 1);
    // Nothing changed: the handles stay.
    press(QDialogButtonBox::Apply);
    EXPECT_EQ(renewals, 1);
}

TEST_F(MapProjectionDialogTest, ACountryBringsItsDefaultsAndTheHomeView) {
    open();
    const int row = country_row(840);
    ASSERT_GE(row, 0);
    // Typed before the country is chosen, so it shows that the choice overwrites an earlier edit.
    type("lineEdit_projectionLongitude", "3");  // overridden by the country's defaults
    child<QComboBox>("comboBox_countryRegion")->setCurrentIndex(row);
    EXPECT_TRUE(child<QComboBox>("comboBox_singleProvince")->isEnabled());
    EXPECT_EQ(child<QComboBox>("comboBox_singleProvince")->currentIndex(), 0);
    press(QDialogButtonBox::Apply);
    EXPECT_EQ(proj_param.ProjectionType, mMapCountries[row].projection_type);
    EXPECT_EQ(proj_param.ProjectionCenterLon, mMapCountries[row].center_lon);
    EXPECT_EQ(child<QLineEdit>("lineEdit_projectionLongitude")->text().toFloat(),
              mMapCountries[row].center_lon);
    EXPECT_EQ(map->get_map_graph_param().ShowCountry, 840);
    EXPECT_EQ(renewals, 1);
    EXPECT_EQ(homes, 1);
    EXPECT_TRUE(zooms.empty());  // provinces of other countries never zoom
    // On the globe only the home view follows.
    dimension = 2;
    child<QComboBox>("comboBox_countryRegion")->setCurrentIndex(country_row(392));
    press(QDialogButtonBox::Apply);
    // The count is still 1 from the first Apply: with dimension 2 the new country renews no
    // handles, while the home view count goes up.
    EXPECT_EQ(renewals, 1);
    EXPECT_EQ(homes, 2);
    // A country without provinces: the list is disabled and stores province 0.
    child<QComboBox>("comboBox_countryRegion")->setCurrentIndex(country_row(643));
    EXPECT_FALSE(child<QComboBox>("comboBox_singleProvince")->isEnabled());
    press(QDialogButtonBox::Apply);
    EXPECT_EQ(map->get_map_graph_param().ShowProvince, 0);
}

TEST_F(MapProjectionDialogTest, ChineseProvincesZoomToTheirBox) {
    open();
    QComboBox* provinces = child<QComboBox>("comboBox_singleProvince");
    ASSERT_EQ(provinces->count(), 33);
    provinces->setCurrentIndex(5);
    press(QDialogButtonBox::Apply);
    // The list row is not what the map stores; this converts row 5 of country 156 to the number
    // that also tags the outlines.
    const int number = province_number_of_row(156, 5);
    EXPECT_EQ(map->get_map_graph_param().ShowProvince, number);
    ASSERT_EQ(zooms.size(), 1u);
    // The box holds the province's outlines, and they touch its edges.
    float west = 1e9, east = -1e9, south = 1e9, north = -1e9;
    // Recomputes the box from the raw outlines. The limits start inverted, so the first matching
    // point replaces them all; with no match west stays above east and the assertion after the
    // loop stops the test.
    for (const tag_mapline& line : map->country_map.raw_lines)
        if (line.region == number)
            for (const tag_mappoint& p : line.points)
                west = std::min(west, p.x), east = std::max(east, p.x),
                south = std::min(south, p.y), north = std::max(north, p.y);
    ASSERT_LT(west, east);
    EXPECT_FLOAT_EQ(float(zooms[0].x()), west);
    EXPECT_FLOAT_EQ(float(zooms[0].y()), north);
    EXPECT_FLOAT_EQ(float(zooms[0].right()), east);
    EXPECT_FLOAT_EQ(float(zooms[0].bottom()), south);
    EXPECT_LT(zooms[0].height(), 0);  // as the canvas takes it: y north, height south - north
    press(QDialogButtonBox::Apply);   // the same province again: no zoom
    EXPECT_EQ(zooms.size(), 1u);
    provinces->setCurrentIndex(0);
    press(QDialogButtonBox::Apply);
    ASSERT_EQ(zooms.size(), 2u);
    // Row 0 zooms to a fixed box: longitude 60 to 60 + 90 = 150, latitude 64 down to 64 - 56 = 8.
    EXPECT_EQ(zooms[1], QRectF(60, 64, 90, -56));
}

TEST_F(MapProjectionDialogTest, ThemesColoursAndPicks) {
    SeamRecorder seams;
    open();
    QComboBox* theme = child<QComboBox>("comboBox_mapTheme");
    EXPECT_EQ(theme->currentIndex(), 2);
    // The recorder's answer stands in for the user's choice in the colour picker, so no modal
    // window blocks the test.
    seams.answer = QColor(255, 0, 0);
    QTest::mouseClick(child<QPushButton>("pushButton_colorOcean"), Qt::LeftButton);
    // A picked colour is stored as RRGGBB with a zero top byte, unlike the defaults below, which
    // carry FF there.
    EXPECT_EQ(dialog->workingColors().Ocean, 0x00FF0000u);
    theme->setCurrentIndex(0);  // the pick is dropped
    EXPECT_EQ(dialog->workingColors().Ocean, map->GetMapColorByTheme(0)->Ocean);
    theme->setCurrentIndex(2);
    QTest::mouseClick(child<QPushButton>("pushButton_restoreDefaultColors"), Qt::LeftButton);
    const tagMapColor& c = dialog->workingColors();
    const unsigned want[10] = {0xFFA0A0A0, 0xFFF2EFE8, 0xFFC0C0C0, 0xFF99B3CC, 0xFF99B3CC,
                               0xFF808080, 0xFFB49688, 0xFFA0A0A0, 0xFFC0C0C0, 0xFF000000};
    // Must list the fields in the same order as the expected values, since the two arrays are
    // compared by index.
    const unsigned got[10] = {c.LandBorder, c.LandFill,  c.Grid,     c.Ocean,  c.River,
                              c.Country,    c.MyCountry, c.Province, c.County, c.City};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(got[i], want[i]) << i;
    EXPECT_EQ(button_color(child<QPushButton>("pushButton_colorLandFill")),
              QColor(0xF2, 0xEF, 0xE8));
    // Picks red again, because restoring the defaults replaced the working colours; Apply then has
    // to carry the pick to the map.
    QTest::mouseClick(child<QPushButton>("pushButton_colorOcean"), Qt::LeftButton);
    press(QDialogButtonBox::Apply);
    EXPECT_EQ(map->GetCurrentMapColor()->Ocean, 0x00FF0000u);
}

TEST_F(MapProjectionDialogTest, RefusalsKeepTheDialogOpenAndTheSettings) {
    SeamRecorder seams;
    open();
    // Needed for the isVisible() checks: open() does not show the dialog, so without this they
    // would fail even after a correct refusal.
    dialog->show();
    const micapsproj_param before = proj_param;
    const tagGraphicMapParam map_before = map->get_map_graph_param();
    struct Case {
        const char* field;
        const char* text;
    } cases[] = {{"lineEdit_projectionLatitude", "90.5"},
                 {"lineEdit_projectionLongitude", "-180.01"},
                 {"lineEdit_gridLonInterval", "0"},
                 {"lineEdit_gridLatInterval", "-5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Put back at the end of the round, so that each case is refused for its own field alone.
        const QString kept = child<QLineEdit>(c.field)->text();
        type(c.field, c.text);
        // A valid change next to the bad one: if the form were written piece by piece, ShowCity
        // would differ after the refusal.
        child<QCheckBox>("checkBox_showCities")->setChecked(!map_before.ShowCity);
        seams.messages.clear();
        press(QDialogButtonBox::Ok);
        EXPECT_EQ(seams.messages.size(), 1);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(proj_param != before);
        EXPECT_EQ(map->get_map_graph_param().ShowCity, map_before.ShowCity);
        EXPECT_EQ(renewals, 0);
        type(c.field, kept);
    }
    // The messages are cleared before each press, not after it, so this is the text from the last
    // case, the latitude interval of -5.
    EXPECT_EQ(seams.messages.value(0), "Invalid graticule interval");
    // A centre in range that the projection library refuses: Mercator at the pole.
    child<QComboBox>("comboBox_projectionType")->setCurrentIndex(1);
    // Latitude 90 passes the range check, as the first test shows, so this refusal has to come
    // from making the projection, hence the different message.
    type("lineEdit_projectionLatitude", "90");
    seams.messages.clear();
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(seams.messages, QStringList{"Invalid projection parameters"});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(proj_param != before);
    EXPECT_TRUE(renew());  // the previous projection still makes its handles
}

TEST_F(MapProjectionDialogTest, UnknownCountryOpensOnWorld) {
    // Set before open(), because the dialog picks its country row while it is being constructed.
    map->param.ShowCountry = 12345;
    open();
    EXPECT_EQ(child<QComboBox>("comboBox_countryRegion")->currentIndex(), 0);
    EXPECT_EQ(child<QComboBox>("comboBox_countryRegion")->currentText(),
              QString(mMapCountries[0].name));
}

}  // namespace
