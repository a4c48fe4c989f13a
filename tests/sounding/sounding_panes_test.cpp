// The soundings window's tables and wind pane, read back from their models and pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>

#include "analysis/tlogp_physics.h"
#include "analysis/tlogp_thermo.h"
#include "data/lband_soundings.h"
#include "data/micaps_datatype5.h"
#include "sounding/PhysicsEstimationTable.h"
#include "sounding/WindDisplayWidget.h"
#include "sounding/mGraphicTlogp.h"
#include "sounding/sounding_panes_support.h"
#include "sounding/stratumDataWidget.h"

namespace {

// QApplication takes argc by reference and needs it and argv to stay valid for as long as it
// exists, so they live at namespace scope.
int g_argc = 1;
char g_arg0[] = "sounding_panes_test";
char* g_argv[] = {g_arg0, nullptr};

// Gives each test its own two-station diagram with the physics already computed, so a test may
// overwrite index values, change the current station or replace the diagram without touching the
// next one.
class SoundingPanes : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Widgets need an application object and a process may have just one, so an existing
        // instance is kept. A new one is left alive for later suites.
        if (!QApplication::instance()) new QApplication(g_argc, g_argv);
    }
    void SetUp() override {
        diagram.reset(new mGraphicTlogp(two_station_soundings()));
        diagram->computeTlogpPhysics();
    }
    // Returns a reference into the diagram, so tests can plant values that the tables then read.
    // An unknown id records a failure and falls back to the first station, which lets the caller
    // run on; that needs a non-empty physics list.
    tag_physics_station& physicsOf(int id) {
        for (tag_physics_station& s : diagram->physics)
            if (s.id == id) return s;
        ADD_FAILURE() << "no station " << id;
        return diagram->physics.front();
    }
    std::unique_ptr<mGraphicTlogp> diagram;
};

// item() gives null where the model has no item, so the row and column must exist. Tests check the
// row count before they read cells.
QString cell(const QStandardItemModel* m, int row, int column) {
    return m->item(row, column)->text();
}

// Plants index values in the current station's physics and reads them back as table text, which
// covers number formatting, missing values, row order and repeated updates.
TEST_F(SoundingPanes, IndexTablePagesAndValueTexts) {
    PhysicsEstimationTable table(diagram.get(), nullptr);
    ASSERT_EQ(table.pageCount(), 7);
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(table.pageModel(k)->rowCount(), 0) << "empty before the first update";
    tag_physics_station& s = physicsOf(diagram->current_station);
    // These values show the format of six significant digits: 123.4567 becomes 123.457, 1234567
    // turns to exponent form as 1.23457e+06, and 0.00001234 gives 1.234e-05. The 9999 stands for a
    // missing value and must come out blank.
    s.index.value[IDX_A] = 123.4567;
    s.index.value[IDX_SI] = 0.5;
    s.index.value[IDX_CAPE] = 1234567.0;
    s.index.value[IDX_CIN] = 0.00001234;
    s.index.value[IDX_TCL_P] = 9999;
    table.update();
    const int rows[7] = {4, 23, 5, 7, 6, 20, 11};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(table.pageModel(k)->rowCount(), rows[k]) << "page " << k;
    // A second update must replace the rows; appending would double each count, for example 4 to 8
    // on page 0.
    table.update();
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(table.pageModel(k)->rowCount(), rows[k]) << "again, page " << k;
    // The last page gathers indices planted above, so one page is enough to check the value texts.
    // Its rows are picked by number, hence the name is checked beside each value.
    const QStandardItemModel* common = table.pageModel(6);
    struct Expect {
        int row;
        const char* name;
        const char* value;
    } expected[] = {{0, "A", "123.457"},
                    {2, "SI", "0.5"},
                    {3, "CAPE", "1.23457e+06"},
                    {5, "CIN", "1.234e-05"},
                    {7, "TCL_P", ""}};
    for (const Expect& e : expected) {
        EXPECT_EQ(cell(common, e.row, 0), e.name);
        EXPECT_EQ(cell(common, e.row, 1), e.value) << e.name;
    }
    // Row order differs from the index order on some pages; labels of positions 53 and 54.
    EXPECT_EQ(cell(table.pageModel(1), 4, 0), "LI");
    EXPECT_EQ(cell(table.pageModel(4), 4, 0), "BRN");
    EXPECT_EQ(cell(table.pageModel(5), 6, 0), "LCL_P");
    EXPECT_EQ(cell(table.pageModel(5), 6, 1), "") << "a missing index is blank";
    EXPECT_EQ(cell(table.pageModel(0), 0, 2), "A index");
    EXPECT_EQ(cell(table.pageModel(2), 3, 2), QString::fromUtf8("下沉气流潜势指数"));
}

TEST_F(SoundingPanes, IndexTableOfAStationWithoutPhysicsIsEmpty) {
    PhysicsEstimationTable table(diagram.get(), nullptr);
    // With an id that matches no station in the physics list the table has nothing to show and
    // must stay empty, without falling back to another station.
    diagram->current_station = 12345;  // not in the record, as after a hand-over
    table.update();
    for (int k = 0; k < 7; ++k) EXPECT_EQ(table.pageModel(k)->rowCount(), 0);
    // A null diagram is a valid state for the table: update must cope with it and leave all seven
    // pages empty.
    table.setTlogpGraphics(nullptr);
    table.update();
    for (int k = 0; k < 7; ++k) EXPECT_EQ(table.pageModel(k)->rowCount(), 0);
}

// Follows the strata table from construction through repeated updates to a hand-over, and checks
// cells against both the hand-written levels and the computed layers.
TEST_F(SoundingPanes, StrataTableRowsAndCells) {
    stratumDataWidget strata(diagram.get(), nullptr);
    const QStandardItemModel* m = strata.model();
    // The columns and their headers exist from construction; rows come with the first update.
    EXPECT_EQ(m->rowCount(), 0);
    EXPECT_EQ(m->columnCount(), 22);
    EXPECT_EQ(m->headerData(4, Qt::Horizontal).toString(), "T-Td");
    strata.update();
    const tag_physics_station& s = physicsOf(diagram->current_station);
    const int levels = s.layer_count;
    ASSERT_EQ(levels, 5);
    // Five level rows, one blank separator and eight labelled rows make 14. Later checks rely on
    // this layout: the blank row has index 5 and the labels start at index 6.
    EXPECT_EQ(m->rowCount(), levels + 1 + 8);
    strata.update();
    strata.update();
    EXPECT_EQ(m->rowCount(), levels + 1 + 8) << "rebuilt, not appended";
    EXPECT_EQ(cell(m, 0, 0), "0");
    EXPECT_EQ(cell(m, 4, 0), "4");
    EXPECT_EQ(cell(m, 0, 1), "1000");
    EXPECT_EQ(cell(m, 0, 4), "5");     // 25 - 20
    EXPECT_EQ(cell(m, 1, 5), "1500");  // 150 decametres
    // The layer keeps q and qs as plain mass ratios, so the cell is the value times 1000 with two
    // decimals: 0.015 would read "15.00 g/kg".
    EXPECT_EQ(cell(m, 0, 8), QString::number(s.layers[0].q * 1000, 'f', 2) + " g/kg");
    EXPECT_EQ(cell(m, 0, 9), QString::number(s.layers[0].qs * 1000, 'f', 2) + " g/kg");
    EXPECT_GT(s.layers[0].q * 1000, 10) << "25 / 20 deg C at 1000 hPa: about 15 g/kg";
    EXPECT_EQ(cell(m, 0, 11), QString::number(s.layers[0].e, 'g', 6));
    EXPECT_EQ(cell(m, 0, 21), QString::number(s.layers[0].theta_v, 'g', 6));
    // The separator row holds real items with empty text in all 22 columns; cell would dereference
    // null if the row had been added without items.
    for (int c = 0; c < 22; ++c) EXPECT_EQ(cell(m, levels, c), "") << "blank row, column " << c;
    const char* labels[] = {"LCL", "CCL", "LFC", "EL", "ZH", "-10H", "-20H", "-30H"};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(cell(m, levels + 1 + k, 0), labels[k]);
    EXPECT_EQ(m->data(m->index(0, 1), Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft));
    EXPECT_EQ(m->data(m->index(levels, 0), Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft));
    // Handing over even the same diagram clears the rows, so a caller must follow setTlogpGraphics
    // with update to see data again.
    strata.setTlogpGraphics(diagram.get());
    EXPECT_EQ(m->rowCount(), 0) << "a hand-over empties the table until the next update";
}

// A missing value shows as a blank cell and takes part in no arithmetic.
TEST_F(SoundingPanes, StrataTableShowsMissingValuesAsBlanks) {
    // The first level lacks height and dew point, the second both temperatures, and the third is
    // complete. The last is the control: 9 - 2 gives the depression 7.
    diagram.reset(new mGraphicTlogp(pane_soundings({1}, {{{1000, 9999, 20, 9999, 180, 4},
                                                          {850, 150, 9999, 9999, 200, 8},
                                                          {700, 310, 9, 2, 240, 12}}})));
    diagram->computeTlogpPhysics();
    stratumDataWidget strata(diagram.get(), nullptr);
    strata.update();
    const QStandardItemModel* m = strata.model();
    // Guards the cell reads below, which go as far as row 2.
    ASSERT_GE(m->rowCount(), 3);
    EXPECT_EQ(cell(m, 0, 3), "");  // dew point
    EXPECT_EQ(cell(m, 0, 4), "");  // depression of a missing dew point
    EXPECT_EQ(cell(m, 0, 5), "");  // missing height, not 99990
    EXPECT_EQ(cell(m, 1, 4), "");  // both missing
    EXPECT_EQ(cell(m, 2, 4), "7");
}

// Every cell of every row of two models, in order.
void expect_same_cells(const QStandardItemModel* a, const QStandardItemModel* b, const char* what) {
    // A fatal failure here leaves only this helper, and the calling test goes on. The row counts
    // must agree first, or cell could ask b for a row it does not have.
    ASSERT_EQ(a->rowCount(), b->rowCount()) << what;
    for (int r = 0; r < a->rowCount(); ++r)
        for (int c = 0; c < a->columnCount(); ++c)
            EXPECT_EQ(cell(a, r, c), cell(b, r, c)) << what << ", row " << r << ", column " << c;
}

std::string written(const std::string& name, const std::string& text) {
    const std::string path = testing::TempDir() + name;
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // reader opens the path. Binary mode keeps the line ends as written.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// One sounding as an L-band second-sample file (heights in metres) and as a type-5 file
// (heights in decametres): the two give one strata table and one set of indices.
TEST_F(SoundingPanes, LBandAndType5FilesOfOneSoundingAgree) {
    // Heights are multiples of ten metres, so the integer division by 10 for the type-5 text loses
    // nothing: 5840 m becomes 584. Humidity is given in place of dew point and converted for that
    // text.
    struct Level {
        int p, z_metres, t, rh, dir, speed;
    } levels[] = {{1000, 110, 25, 80, 180, 4},
                  {850, 1500, 18, 70, 200, 8},
                  {700, 3000, 9, 60, 240, 12},
                  {500, 5840, -6, 40, 260, 18},
                  {300, 9600, -30, 30, 270, 26}};
    // The type-5 header is written once, with 30 values for five levels of six; the L-band text
    // repeats its header for every level.
    std::string lband, type5 = "diamond 5 one\n23 07 01 07 1\n54511 116.47 39.80 31 30\n";
    for (const Level& l : levels) {
        // Each pass appends a complete L-band block, headers and filler rows included, that
        // carries a single level. The five blocks together make up one sounding of station 54511.
        lband +=
            "LBAND_FILE V1.0\nA B 2023 07 01 07 X\na b c\nd e\nSTN 1 54511 39.80 116.47\n"
            "31.3 1 2 3 4 5.5\n";
        for (int k = 0; k < 6; ++k) lband += "1 2 3 4 5 6\n";
        lband += "1 2 3 4 5\n";
        lband += "T1 T2 T3 T4\nS 1 " + std::to_string(l.t) + " " + std::to_string(l.p) + " " +
                 std::to_string(l.rh) + " 0\n0 0 0 0 " + std::to_string(l.dir) + " " +
                 std::to_string(l.speed) + "\n" + std::to_string(l.z_metres) +
                 " 1 1 1 1 1 1 1 1 1 1 1\n";
        // A type-5 row holds dew point where the L-band block holds humidity. The cast cuts the
        // converted value toward zero, and the comparison below holds only if the L-band side
        // arrives at the same whole degree.
        type5 += std::to_string(l.p) + " " + std::to_string(l.z_metres / 10) + " " +
                 std::to_string(l.t) + " " + std::to_string(int(convert_t2td(l.rh, l.t))) + " " +
                 std::to_string(l.dir) + " " + std::to_string(l.speed) + "\n";
    }
    LBandSoundings samples;
    // Both readers return 0 on success. A failed read ends the test here, before an incomplete
    // record reaches the diagrams.
    ASSERT_EQ(read_lbandsoundings(written("one_lband.txt", lband).c_str(), samples), 0);
    tag_micaps_data5 from_lband, from_type5;
    convert_lbandsoundings2data5(samples, from_lband);
    ASSERT_EQ(read_datatype5(written("one_type5.000", type5).c_str(), from_type5), 0);
    mGraphicTlogp a(from_lband), b(from_type5);
    a.computeTlogpPhysics();
    b.computeTlogpPhysics();

    stratumDataWidget strata_a(&a, nullptr), strata_b(&b, nullptr);
    strata_a.update();
    strata_b.update();
    // Without this guard two empty tables would compare as equal. More than five rows means that
    // the levels and something below them are present.
    ASSERT_GT(strata_a.model()->rowCount(), 5);
    EXPECT_EQ(cell(strata_a.model(), 1, 5), "1500") << "metres shown as metres";
    expect_same_cells(strata_a.model(), strata_b.model(), "strata");
    PhysicsEstimationTable table_a(&a, nullptr), table_b(&b, nullptr);
    table_a.update();
    table_b.update();
    for (int k = 0; k < table_a.pageCount(); ++k)
        expect_same_cells(table_a.pageModel(k), table_b.pageModel(k), "index page");
    ASSERT_EQ(a.physics.size(), 1u);
    EXPECT_NEAR(a.physics[0].p_at_300, b.physics[0].p_at_300, 1e-9);
    EXPECT_NEAR(a.physics[0].p_at_300, 700, 1e-6) << "3 km is the 700 hPa level's height";
}

// Every cell and header text fits its column at the installed fonts.
void expect_columns_fit(const QTableView* view, const QStandardItemModel* m, const char* what) {
    // Cells are measured in the view's font and headers in the header's own font, since the two
    // can differ. The widest text of either kind sets the least width a column may have.
    const QFontMetrics fm(view->font());
    for (int c = 0; c < m->columnCount(); ++c) {
        int widest = QFontMetrics(view->horizontalHeader()->font())
                         .horizontalAdvance(m->headerData(c, Qt::Horizontal).toString());
        for (int r = 0; r < m->rowCount(); ++r)
            widest = std::max(widest, fm.horizontalAdvance(cell(m, r, c)));
        EXPECT_GE(view->columnWidth(c), widest) << what << ", column " << c;
    }
}

// The tables are empty until update, so it has to run before the columns are measured; otherwise
// only the header texts would be compared.
TEST_F(SoundingPanes, TableColumnsFitTheirTexts) {
    PhysicsEstimationTable table(diagram.get(), nullptr);
    table.update();
    for (int k = 0; k < table.pageCount(); ++k)
        expect_columns_fit(table.pageView(k), table.pageModel(k), "index page");
    stratumDataWidget strata(diagram.get(), nullptr);
    strata.update();
    expect_columns_fit(strata.view(), strata.model(), "strata");
}

TEST(WindScales, DialScaleBarAxisAndBands) {
    // The expected values follow n = floor(largest) + 1, then the next multiple strictly above n,
    // of 3 for the dial and of 4 for the bars. 5.9 gives n = 6, hence 9 and 8; 11.9 gives n = 12,
    // hence 15 and 16, because a multiple itself is passed over.
    struct {
        double largest;
        int dial, bar;
    } cases[] = {{0, 3, 4},     {5.9, 9, 8},    {6.0, 9, 8},
                 {8.0, 12, 12}, {10.9, 12, 12}, {11.9, 15, 16}};
    for (const auto& c : cases) {
        EXPECT_EQ(windDialScale(c.largest), c.dial) << c.largest;
        EXPECT_EQ(windBarAxisMaximum(c.largest), c.bar) << c.largest;
    }
    // A pressure exactly on a limit belongs to the band of the lower pressures: 700.5 is still in
    // band 0, while 700 is in band 1. The same holds at 300 and 200.
    struct {
        double p;
        int band;
    } bands[] = {{1000, 0}, {700.5, 0}, {700, 1}, {500, 2}, {300.1, 2},
                 {300, 3},  {200.1, 3}, {200, 4}, {100, 4}};
    for (const auto& b : bands) EXPECT_EQ(windPressureBand(b.p), b.band) << b.p;
}

// Compares channel by channel with an inclusive tolerance, so blended edge pixels of a line still
// count as its colour.
bool near(QRgb got, const QColor& want, int tolerance = 40) {
    return std::abs(qRed(got) - want.red()) <= tolerance &&
           std::abs(qGreen(got) - want.green()) <= tolerance &&
           std::abs(qBlue(got) - want.blue()) <= tolerance;
}

// Pixels of the colour within a few pixels of the point.
bool colourAround(const QImage& image, QPointF at, const QColor& want, int reach = 2) {
    // Searches a square of side 2 * reach + 1: the default 2 looks at 25 pixels, 0 at just one.
    // Positions outside the image are skipped, so a point near the border is allowed.
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            const int x = int(std::lround(at.x())) + dx, y = int(std::lround(at.y())) + dy;
            if (image.valid(x, y) && near(image.pixel(x, y), want)) return true;
        }
    return false;
}

// Recomputes from the wind values where the dial line and the bars should lie, and looks for the
// band colours at those places in the grabbed pictures.
TEST_F(SoundingPanes, WindPaneBandsWhereTheFormulasPutThem) {
    WindDisplayWidget pane(diagram.get(), nullptr);
    pane.resize(200, 460);
    // Until it is shown the pane keeps the scales for no wind, 3 and 4. No update is called here:
    // showing it and processing the events must bring in the diagram's values.
    EXPECT_EQ(pane.dial()->scale(), 3);
    EXPECT_EQ(pane.bars()->axisMaximum(), 4);
    pane.show();
    QApplication::processEvents();
    const QImage dial = pane.dial()->grab().toImage();
    const QImage bars = pane.bars()->grab().toImage();
    dial.save(QString::fromStdString(testing::TempDir()) + "wind_dial.png");
    const tag_physics_station& s = physicsOf(diagram->current_station);
    // Largest component of 54511: 26 m/s from 270 gives u = 26, so n = 27 and the scale 30.
    EXPECT_EQ(pane.dial()->scale(), 30);
    EXPECT_EQ(pane.bars()->axisMaximum(), 28);  // largest speed 26: n = 27
    windDashboardWidget* d = pane.dial();
    // Places the end of a wind vector in dial pixels. Image rows grow downward, so v is
    // subtracted. For 26 m/s from 270 at scale 30 the point lies 26/30 of the radius to the right
    // of the centre.
    auto tip = [&](const tag_physics_layer& l) {
        const double du = u(l.wind_speed, l.wind_dir), dv = v(l.wind_speed, l.wind_dir);
        return QPointF(d->centreX() + du * d->radius() / d->scale(),
                       d->centreY() - dv * d->radius() / d->scale());
    };
    // Segment j takes the band of its first level: 1000 hPa red, 850 red, 700 green, 500 cyan.
    const QColor colours[] = {QColor(255, 0, 0), QColor(255, 0, 0), QColor(0, 176, 80),
                              QColor(0, 255, 255)};
    for (int j = 0; j < 4; ++j) {
        const QPointF a = tip(s.layers[j]), b = tip(s.layers[j + 1]);
        // Even segments are solid: their middle is drawn. Odd ones are dashed: look along them.
        bool found = false;
        // The search keeps to the middle of the segment, from 0.2 to 0.8 of its length, because
        // near the ends the neighbouring segment's colour may cover it. One hit is enough, which
        // allows for gaps between dashes.
        for (double f = 0.2; f <= 0.8 && !found; f += 0.05)
            found = colourAround(dial, a + (b - a) * f, colours[j], 1);
        EXPECT_TRUE(found) << "segment " << j;
    }
    // The vertical axis ends at the outer ring, not above it.
    const int cx = int(d->centreX()), top = int(std::lround(d->centreY() - d->radius()));
    // Three pixels inside the ring the axis colour must be found. The next check looks beyond the
    // ring by 4 percent of the radius plus three pixels, where the background must be white again.
    EXPECT_TRUE(near(dial.pixel(cx, top + 3), QColor(150, 150, 200), 60));
    EXPECT_TRUE(near(dial.pixel(cx, top - int(0.04 * d->radius()) - 3), Qt::white, 8));
    // Bars: from the left edge to speed x pixels per unit, at the level's height, band colour.
    windBarWidget* w = pane.bars();
    const QColor barColours[] = {QColor(255, 0, 0), QColor(255, 0, 0), QColor(0, 176, 80),
                                 QColor(0, 255, 255), QColor(0, 0, 255)};
    for (int i = 0; i < 5; ++i) {
        const tag_physics_layer& l = s.layers[i];
        const float y = w->yOfPressure(l.p);
        // The bar's end in pixels: at the axis maximum of 28, a speed of 26 fills 26/28 of the
        // plot width.
        const float x = float(w->left() + l.wind_speed * w->plotWidth() / w->axisMaximum());
        EXPECT_TRUE(colourAround(bars, QPointF((w->left() + x) / 2, y), barColours[i], 1))
            << "bar " << i;
        // A reach of 0 tests one pixel, six to the right of the computed end, so a bar drawn too
        // long fails even though its middle has the right colour.
        EXPECT_FALSE(colourAround(bars, QPointF(x + 6, y), barColours[i], 0))
            << "bar " << i << " ends at its speed";
    }
}

}  // namespace
