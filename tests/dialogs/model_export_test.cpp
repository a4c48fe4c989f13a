// "Export Layer" of the model browser: sub-layers written under the chosen name and read back
// through the readers (and, for GrADS, displayed by Debian's grads), and the refusals.
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "data/micapsGridFiles.h"
#include "data/rainbow_files.h"
#include "data/read_grads.h"
#include "layers/contour/mGraphicLayerGrid.h"
#include "layers/stream/mGraphicLayerStream.h"
#include "model_browser_fixture.h"
#include "volume/mGraphicLayerVolume.h"

namespace {

// Exports sub-layers through the browser's button and compares the files, read back by the
// matching readers, with the data still held in memory. SetUp places three sub-layers whose list
// rows the tests then use by number, so their order matters. export_rows selects rows, puts a
// scripted answer in place of the file dialog and presses the button; the tests then look at the
// temporary folder, the warnings and the count of dialogs asked for. The text here must equal the
// filter list the browser passes, since the scripted dialog compares the two.
const char* const kFilters = "GrADS (*.ctl);;Talvora (*.bin);;MICAPS (*.000; *.*);;All Files (*.*)";

// Adds a temporary folder and three ready sub-layers to the browser fixture. The tests call open
// themselves, so they can still change the layer before the dialog is built.
class ModelExportTest : public ModelBrowserFixture {
  protected:
    void SetUp() override {
        ModelBrowserFixture::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test writes to a folder
        // that could not be made.
        ASSERT_TRUE(folder.isValid());
        make_layer();
        // Row 0: temperature contours; row 1: wind at 500 hPa; row 2: the U volume.
        ASSERT_TRUE(layer->CreateGraphicsLayer(index(2, 1, 0, 0), obj_analysis_param(), {}));
        ASSERT_TRUE(layer->CreateGraphicsLayer(index(11, 100, 0, 0), obj_analysis_param(), {}));
        ASSERT_TRUE(layer->CreateVolumeLayer(index(5, 100, 0, 0), 120));
        // The tests cast these rows to fixed classes, so the kinds at positions 1 and 2 are
        // checked first.
        ASSERT_EQ(layer->layers->graphics_layers[1].layer_type, 11);
        ASSERT_EQ(layer->layers->graphics_layers[2].layer_type, 120);
    }
    // Selects the rows, answers the file dialog with the name (in the folder) and the filter,
    // and presses "Export Layer".
    void export_rows(std::initializer_list<int> rows_, const QString& name, const QString& filter) {
        QListView* list = dialog->findChild<QListView*>("listView_graphicsLayers");
        // The rows below are added to the selection one by one, so the rows of an earlier export
        // have to go first.
        list->selectionModel()->clearSelection();
        for (int r : rows_)
            list->selectionModel()->select(list->model()->index(r, 0), QItemSelectionModel::Select);
        // Captures by value, because the function stays installed after export_rows returns and
        // its arguments are gone.
        dialog_seams().save_file_name = [=](QWidget* parent, const QString& caption,
                                            const QString& dir, const QString& filters,
                                            QString* chosen) {
            ++asked;
            EXPECT_EQ(parent, dialog.get());
            EXPECT_EQ(caption, "Export selected layer to a disk data file");
            EXPECT_EQ(dir, "./");
            EXPECT_EQ(filters, kFilters);
            // The browser learns the wanted format from this filter text.
            if (chosen) *chosen = filter;
            // A null string is what Qt's file dialog returns on cancel; an empty name stands for
            // that case. Other names are placed in the temporary folder.
            return name.isEmpty() ? QString() : path(name);
        };
        dialog->findChild<QPushButton*>("pushButton_exportLayer")->click();
    }
    QString path(const QString& name) const { return folder.path() + "/" + name; }
    // Lists plain files sorted by name, so tests can compare with a fixed list. Subfolders do not
    // appear.
    QStringList written() const { return QDir(folder.path()).entryList(QDir::Files, QDir::Name); }
    // Refers to the grid inside the sub-layer at row 0, not to a copy, so it holds only as long as
    // that sub-layer does.
    const micaps_data4& temperature() const {
        return dynamic_cast<mGraphicLayerGrid*>(layer->layers->graphics_layers[0].layer)->grid;
    }
    const micaps_data11& wind() const {
        return dynamic_cast<mGraphicLayerStream*>(layer->layers->graphics_layers[1].layer)->wind;
    }
    static void expect_same_grid(const micaps_data4& read, const micaps_data4& shown,
                                 double tolerance) {
        // The sizes come first because the loop below reads as many values from both grids as the
        // shown one has. A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_EQ(read.nx, shown.nx);
        ASSERT_EQ(read.ny, shown.ny);
        EXPECT_NEAR(read.lon_start, shown.lon_start, 1e-6);
        EXPECT_NEAR(read.lon_step, shown.lon_step, 1e-6);
        EXPECT_NEAR(read.lat_start, shown.lat_start, 1e-6);
        EXPECT_NEAR(read.lat_step, shown.lat_step, 1e-6);
        EXPECT_EQ(read.level, shown.level);
        for (int k = 0; k < shown.nx * shown.ny; ++k)
            EXPECT_NEAR(read.gridPtr()[k], shown.gridPtr()[k], tolerance) << k;
    }
    // The grids of a GrADS data set by variable name (as the descriptor spells it).
    static const micaps_data4* grads_grid(const UniversalModel& model, const char* name) {
        // Takes the first element whose name matches in any letter case and that has a grid, and
        // returns its first grid at its first time. The pointer leads into the model, which must
        // outlive it; null means no match.
        for (const tagUniversalModelElement& e : model.elements)
            if (QString(e.name).compare(name, Qt::CaseInsensitive) == 0 && !e.times.empty() &&
                !e.times[0].grids.empty())
                return &e.times[0].grids[0];
        return nullptr;
    }
    // Output of grads in batch mode running the commands after opening the descriptor.
    std::string grads_output(const QString& ctl, const std::vector<std::string>& commands) {
        const std::string script = folder.path().toStdString() + "/check.gs";
        {
            // The inner block closes the stream, so the whole script is on disk before grads
            // starts.
            std::ofstream out(script);
            out << "function main(args)\n'open " << ctl.toStdString() << "'\nsay 'OPEN 'result\n";
            // Each command's reply is printed behind the word RESULT, which lets a test see that
            // the script got that far.
            for (const std::string& c : commands) out << "'" << c << "'\nsay 'RESULT 'result\n";
            out << "'quit'\n";
        }
        // Changing to the folder lets a descriptor be opened by its bare name. Batch mode needs no
        // window, the timeout ends a hanging run after 60 seconds, and error output is merged so
        // that it can be searched too.
        const std::string command = "cd '" + folder.path().toStdString() +
                                    "' && timeout 60 grads -blc 'run " + script + "' 2>&1";
        std::string output;
        // If the pipe cannot be opened the output stays empty, and the searches for expected text
        // then fail.
        if (FILE* p = popen(command.c_str(), "r")) {
            char line[1024];
            while (fgets(line, sizeof line, p)) output += line;
            pclose(p);
        }
        std::remove(script.c_str());
        return output;
    }

    QTemporaryDir folder;
    // Counts how often the file dialog was asked for. It runs on over the exports of a test unless
    // the test resets it.
    int asked = 0;
};

TEST_F(ModelExportTest, AGridReadsBackFromEachFormat) {
    open();
    // MICAPS, under exactly the chosen name, whichever filter but the first two.
    for (const char* filter : {"MICAPS (*.000; *.*)", "All Files (*.*)"}) {
        // The filter's first letter goes into the name, giving t_M.grid and t_A.grid, so neither
        // export overwrites the other.
        const QString name = QString("t_%1.grid").arg(filter[0]);
        export_rows({0}, name, filter);
        micaps_data4 read;
        ASSERT_EQ(read_datatype4(path(name).toLocal8Bit().constData(), read), 0) << filter;
        // A tolerance of 0.005 allows for values rounded to two decimals.
        expect_same_grid(read, temperature(), 0.005);
    }
    // The exact list also shows that no extension was added and no side file written.
    EXPECT_EQ(written(), QStringList({"t_A.grid", "t_M.grid"}));

    export_rows({0}, "rain.bin", "Talvora (*.bin)");
    rainbow_data1 rainbow;
    ASSERT_EQ(read_rainbow1(path("rain.bin").toLocal8Bit().constData(), rainbow), 0);
    ASSERT_EQ(rainbow.variables.size(), 1u);
    // Element 2 and level type 1 are those of the common index the sub-layer was made from.
    EXPECT_EQ(rainbow.variables[0].element_id, 2);
    EXPECT_EQ(rainbow.variables[0].level_type, 1);
    EXPECT_EQ(rainbow.variables[0].nx, 5);
    EXPECT_EQ(rainbow.variables[0].ny, 4);
    EXPECT_EQ(rainbow.times, std::vector<int>({0}));
    // One variable, level and time on a 5 by 4 grid make 20 values.
    ASSERT_EQ(rainbow.expected_value_count(), 20);
    for (int k = 0; k < 20; ++k) EXPECT_DOUBLE_EQ(rainbow.dataPtr()[k], temperature().gridPtr()[k]);

    export_rows({0}, "t.ctl", "GrADS (*.ctl)");
    // One chosen name gives three files: descriptor, data and script.
    EXPECT_TRUE(written().contains("t.ctl") && written().contains("t.dat") &&
                written().contains("t.gs"));
    UniversalModel grads;
    ASSERT_EQ(read_grads(path("t.ctl").toLocal8Bit().constData(), grads, false), 0);
    // The temperature grid is found under the variable name "height".
    const micaps_data4* height = grads_grid(grads, "height");
    ASSERT_NE(height, nullptr);
    expect_same_grid(*height, temperature(), 1e-4);
    // Two MICAPS exports, one Talvora and one GrADS, each asking once.
    EXPECT_EQ(asked, 4);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("|").toStdString();
}

TEST_F(ModelExportTest, GradsDisplaysTheExportedGrid) {
    // The shell's exit status tells whether the program is there; without it the test is skipped,
    // not failed.
    if (system("command -v grads >/dev/null 2>&1") != 0) GTEST_SKIP() << "grads is not installed";
    open();
    export_rows({0}, "t.ctl", "GrADS (*.ctl)");
    export_rows({1}, "w.ctl", "GrADS (*.ctl)");
    // The inner max runs over the 5 columns and the outer over the 4 rows, so the result is the
    // largest value of the whole grid.
    const std::string scalar = grads_output(
        "t.ctl", {"set gxout contour", "d height", "d max(max(height,x=1,x=5),y=1,y=4)"});
    // Leaving off the first letter matches both "Error" and "error".
    EXPECT_EQ(scalar.find("rror"), std::string::npos) << scalar;
    EXPECT_NE(scalar.find("Contouring"), std::string::npos) << scalar;
    char largest[64];
    // The field grows by 2 per column and 3 per row from 20, so its maximum is in the last column
    // and row: 20 + 8 + 9 = 37.
    std::snprintf(largest, sizeof largest, "Result value = %g", 20.0 + 2 * 4 + 3 * 3);  // 37
    EXPECT_NE(scalar.find(largest), std::string::npos) << scalar;
    const std::string vector = grads_output("w.ctl", {"set gxout barb", "d u;v"});
    EXPECT_EQ(vector.find("rror"), std::string::npos) << vector;
    EXPECT_NE(vector.find("RESULT"), std::string::npos) << vector;
}

TEST_F(ModelExportTest, AWindReadsBackAsTypeElevenAndGrads) {
    open();
    export_rows({1}, "wind.txt", "MICAPS (*.000; *.*)");
    micaps_data11 read;
    ASSERT_EQ(read_datatype11(path("wind.txt").toLocal8Bit().constData(), read), 0);
    ASSERT_EQ(read.nx, wind().nx);
    ASSERT_EQ(read.ny, wind().ny);
    // The level survives the trip as 500, the pressure of the first isobaric level.
    EXPECT_EQ(read.level, 500);
    for (int k = 0; k < read.nx * read.ny; ++k) {
        EXPECT_NEAR(read.gridPtrU()[k], wind().gridPtrU()[k], 0.005);
        EXPECT_NEAR(read.gridPtrV()[k], wind().gridPtrV()[k], 0.005);
    }
    export_rows({1}, "wind.ctl", "GrADS (*.ctl)");
    UniversalModel grads;
    ASSERT_EQ(read_grads(path("wind.ctl").toLocal8Bit().constData(), grads, false), 0);
    const micaps_data4* u = grads_grid(grads, "U");
    const micaps_data4* v = grads_grid(grads, "V");
    // Both components must have been found before either pointer is used.
    ASSERT_TRUE(u && v);
    ASSERT_EQ(u->nx * u->ny, wind().nx * wind().ny);
    for (int k = 0; k < u->nx * u->ny; ++k) {
        EXPECT_NEAR(u->gridPtr()[k], wind().gridPtrU()[k], 1e-4);
        EXPECT_NEAR(v->gridPtr()[k], wind().gridPtrV()[k], 1e-4);
    }
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("|").toStdString();
}

// A volume is written as rainbow type 1 of its levels cut to its region.
TEST_F(ModelExportTest, AVolumeWritesItsRegionOfEveryLevel) {
    mGraphicLayerVolume* volume =
        dynamic_cast<mGraphicLayerVolume*>(layer->layers->graphics_layers[2].layer);
    // The region covers longitudes 101 to 103 and latitudes 31 to 32, which on this grid is 3
    // columns by 2 rows.
    volume->param.lonStart = 101, volume->param.lonEnd = 103;
    volume->param.latStart = 31, volume->param.latEnd = 32;
    open();
    // The MICAPS filter is refused for a volume, and the folder stays empty.
    export_rows({2}, "volume.grid", "MICAPS (*.000; *.*)");  // not a volume format
    EXPECT_TRUE(written().isEmpty());
    export_rows({2}, "volume.bin", "Talvora (*.bin)");
    rainbow_data1 rainbow;
    ASSERT_EQ(read_rainbow1(path("volume.bin").toLocal8Bit().constData(), rainbow), 0);
    ASSERT_EQ(rainbow.variables.size(), 1u);
    const rainbow_data1_variable& v = rainbow.variables[0];
    EXPECT_EQ(v.element_id, 5);
    EXPECT_EQ(v.level_type, 100);
    EXPECT_EQ(v.levels, std::vector<double>({500, 700, 850}));
    ASSERT_EQ(v.nx, 3);
    ASSERT_EQ(v.ny, 2);
    EXPECT_DOUBLE_EQ(v.lon_start, 101);
    EXPECT_DOUBLE_EQ(v.lat_end, 32);
    // 3 levels of 2 rows and 3 columns make 18 values.
    ASSERT_EQ(rainbow.expected_value_count(), 18);
    const double* values = rainbow.dataPtr();
    const int level_values[3] = {500, 700, 850};
    // Levels vary slowest and columns fastest. The 1 added to i and j is the column and row the
    // region skips. For k = 1, j = 1, i = 2 the position is (1 * 2 + 1) * 3 + 2 = 11 and the value
    // 7 + 6 + 6 = 19.
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 3; ++i)
                EXPECT_DOUBLE_EQ(values[(k * 2 + j) * 3 + i],
                                 level_values[k] / 100.0 + 2.0 * (1 + i) + 3.0 * (1 + j));
    // The cut is kept while the region stays.
    const tagUniversalModelTemporalData* cut = volume->getVolumeDataOfInterest();
    // Comparing addresses, not values, tells a kept cut from an equal one made again.
    EXPECT_EQ(cut->grids.front().gridPtr(),
              volume->getVolumeDataOfInterest()->grids.front().gridPtr());
}

TEST_F(ModelExportTest, RefusedExportsWriteNothing) {
    // A pre-projected grid: metre steps that a MICAPS, GrADS or rainbow file would call degrees.
    micaps_data4 projected = field(5);
    projected.projection = 20;
    mGraphicLayerGrid* polar = new mGraphicLayerGrid("", projected);
    // Going through unsigned first keeps a negative index from filling the upper half of the
    // 64-bit id with ones.
    polar->id = std::uint64_t(unsigned(index(1, 105, 0, 1)));
    // Added after the three of SetUp and before open, so it is listed as row 3.
    layer->layers->add_graphic_layer(4, polar);
    open();
    // The asked count tells two kinds of refusal apart. A selection that is not exactly one row
    // ends before the file dialog (0), while an unwritable path, an unsuited format or a projected
    // grid is refused after it (1). The folder "missing" is never created, so files cannot be
    // opened there. The wind in the Talvora format is refused without a warning.
    struct Case {
        std::initializer_list<int> rows;
        const char* name;  // empty: the file dialog is cancelled
        const char* filter;
        bool warned;
        int asked;
    } const cases[] = {
        {{0}, "missing/t.000", "MICAPS (*.000; *.*)", true, 1},
        {{0}, "missing/t.ctl", "GrADS (*.ctl)", true, 1},
        {{0}, "missing/t.bin", "Talvora (*.bin)", true, 1},
        {{1}, "w.bin", "Talvora (*.bin)", false, 1},
        {{0, 1}, "two.000", "MICAPS (*.000; *.*)", false, 0},
        {{}, "none.000", "MICAPS (*.000; *.*)", false, 0},
        {{0}, "", "MICAPS (*.000; *.*)", false, 1},
        {{3}, "polar.000", "MICAPS (*.000; *.*)", true, 1},
        {{3}, "polar.ctl", "GrADS (*.ctl)", true, 1},
        {{3}, "polar.bin", "Talvora (*.bin)", true, 1},
    };
    // Warnings and count start afresh for each case, but the folder does not, so a file left by
    // one case also fails the ones after it.
    for (const Case& c : cases) {
        warnings.clear();
        asked = 0;
        export_rows(c.rows, c.name, c.filter);
        EXPECT_EQ(asked, c.asked) << c.name;
        EXPECT_EQ(warnings.size(), c.warned ? 1 : 0)
            << c.name << ": " << warnings.join("|").toStdString();
        EXPECT_TRUE(written().isEmpty()) << c.name << ": " << written().join(" ").toStdString();
    }
}

}  // namespace
