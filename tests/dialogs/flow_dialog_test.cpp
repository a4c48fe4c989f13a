// The flow-line options dialog on a flow layer of a small in-memory wind: the default form,
// the slider and edit pairs, the seed sources and colour schemes, and the refusals and
// clamps that keep requests the layer cannot serve away from it.
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <cstdlib>
#include <memory>

#include "dialog_app.h"
#include "dialogs/colorButton.h"
#include "dialogs/dialogShell.h"
#include "dialogs/tools/FlowDialog.h"
#include "util/mTransferFunctionFile.h"
#include "volume/mGraphicLayerVectorFieldFlow.h"

#include <gtest/gtest.h>

namespace {

// Builds one wind component: three levels of the same 6 by 6 grid with the given value at all 36
// points. The end coordinates follow from start + (n - 1) * step, so 100 + 5 * 1 = 105.
tagUniversalModelTemporalData uniform(double value) {
    tagUniversalModelTemporalData t;
    for (int level : {900, 800, 700}) {
        micaps_data4 g;
        g.nx = g.ny = 6;
        g.lon_start = 100, g.lon_step = 1, g.lon_end = 105;
        g.lat_start = 20, g.lat_step = 1, g.lat_end = 25;
        g.level = level;
        // 36 is nx * ny; this size and the loop below must change together with the grid's
        // dimensions.
        double* v = static_cast<double*>(std::malloc(sizeof(double) * 36));
        for (int i = 0; i < 36; ++i) v[i] = value;
        g.set_gridPtr(v);
        t.grids.push_back(g);
        // grids and levels grow in step, so entry i of one belongs to entry i of the other, and
        // level_count must match their length.
        t.levels.push_back(level);
    }
    t.level_count = 3;
    return t;
}

// Each test gets a real flow layer with a uniform wind, 10 in the first component and 0 in the
// others. A dialog fills its form from layer->flowParams when it opens and writes back on Apply or
// OK, so the tests set parameters first, then open(), edit, press() and look at stored().
class FlowDialogTest : public testing::Test {
  protected:
    void SetUp() override {
        start_dialog_app();
        layer.reset(new mGraphicLayerVectorFieldFlow(""));
        const int indices[3] = {5, 6, 7};
        layer->set_field_source(indices, 3, 100);
        layer->setVectorFieldData(uniform(10), uniform(0), uniform(0));
        // Taken after the wind is set, so it also holds what setVectorFieldData may change. Tests
        // restore it or use it as a base for their own parameters.
        defaults = layer->flowParams;
        dialog_shell().repaint = [this] { ++repaints; };
    }
    void TearDown() override {
        dialog.reset();
        dialog_shell().repaint = nullptr;
    }
    FlowDialog* open() {
        dialog.reset(new FlowDialog(layer.get(), nullptr));
        dialog->show();
        return dialog.get();
    }
    template <class T>
    T* child(const char* name) {
        T* w = dialog->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString text(const char* edit) { return child<QLineEdit>(edit)->text(); }
    void set_text(const char* edit, const QString& t) { child<QLineEdit>(edit)->setText(t); }
    void press(QDialogButtonBox::StandardButton which) {
        child<QDialogButtonBox>("buttonBox")->button(which)->click();
    }
    // A reference to the layer's live parameters, not a copy, so a call after press() sees what
    // was just written.
    const mGraphicVectorFieldFlowParams& stored() const { return layer->flowParams; }

    std::unique_ptr<mGraphicLayerVectorFieldFlow> layer;
    std::unique_ptr<FlowDialog> dialog;
    mGraphicVectorFieldFlowParams defaults;
    // Answers for the user: tests put the colour that the next pick returns in answer, and read
    // back picks, initial and the texts in messages.
    SeamRecorder seams;
    int repaints = 0;
};

}  // namespace

TEST_F(FlowDialogTest, DefaultForm) {
    layer->flowParams.rakeLonStart = layer->flowParams.rakeLonEnd =
        0;  // a new layer: rake not placed
    layer->flowParams.rakeLatStart = layer->flowParams.rakeLatEnd = 0;
    open();
    dialog->grab().save(QString::fromStdString(dialog_output_dir() + "/flow_dialog.png"));
    EXPECT_EQ(dialog->windowTitle(), QString("Flow Options"));
    // The form's size, wider where its texts need more room at the installed fonts.
    EXPECT_GE(dialog->width(), 420);
    EXPECT_EQ(dialog->height(), 620);
    const struct {
        const char* edit;
        const char* text;
    } edits[] = {
        {"lineEdit_integrationAccuracy", "0.5"},
        {"lineEdit_rakeLonStart", "0"},
        {"lineEdit_rakeLonEnd", "0"},
        {"lineEdit_rakeLatStart", "0"},
        {"lineEdit_rakeLatEnd", "0"},
        {"lineEdit_randomSeed", "1"},
        {"lineEdit_seedCountTotal", "64"},
        {"lineEdit_seedCountDimX", "4"},
        {"lineEdit_seedCountDimY", "4"},
        {"lineEdit_seedCountDimZ", "4"},
        {"lineEdit_seedDistributionBias", "0"},
        {"lineEdit_lineSmoothness", "20"},
        {"lineEdit_flowLength", "1"},
        {"lineEdit_verticalExaggeration", "10"},
        {"lineEdit_shapeDiameter", "1"},
        {"lineEdit_diamondDiameter", "2"},
        {"lineEdit_arrowheadDiameter", "2"},
        {"lineEdit_shapeOpacity", "1"},
    };
    for (const auto& e : edits) EXPECT_EQ(text(e.edit), QString(e.text)) << e.edit;
    const struct {
        const char* combo;
        const char* text;
    } combos[] = {
        {"comboBox_flowType", "Steady"},
        {"comboBox_integrationDirection", "Bidirectional"},
        {"comboBox_seedSource", "Random rake"},
        {"comboBox_flowShape", "Tube"},
        {"comboBox_colorMappedEntity", "Constant"},
    };
    for (const auto& c : combos)
        EXPECT_EQ(child<QComboBox>(c.combo)->currentText(), QString(c.text)) << c.combo;
    EXPECT_FALSE(child<QComboBox>("comboBox_flowType")->isEnabled());
    EXPECT_EQ(child<QComboBox>("comboBox_colorSchemes")->currentIndex(), 0);
    EXPECT_EQ(child<QComboBox>("comboBox_colorSchemes")->count(), 3);
    const struct {
        const char* slider;
        int value;
    } sliders[] = {{"horizontalSlider_seedDistributionBias", 0},
                   {"horizontalSlider_lineSmoothness", 20},
                   {"horizontalSlider_flowLength", 1}};
    for (const auto& s : sliders) EXPECT_EQ(child<QSlider>(s.slider)->value(), s.value) << s.slider;
    EXPECT_EQ(child<QSlider>("horizontalSlider_seedDistributionBias")->minimum(), -15);
    EXPECT_TRUE(child<QCheckBox>("checkBox_autoScale")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("checkBox_lighting")->isChecked());
    EXPECT_EQ(button_color(child<QPushButton>("pushButton_shapeColor")), QColor(255, 0, 0));
    EXPECT_EQ(button_color(child<QPushButton>("pushButton_diamondColor")), QColor(128, 128, 128));
}

TEST_F(FlowDialogTest, SliderAndEditPairs) {
    // An edit moves its slider to the typed number, cut to an integer and held inside the slider's
    // range. When the slider moves, it writes its integer back into the edit; when it already
    // stands there, no signal comes and the text stays. So 7.5 typed with the slider at 20 ends as
    // 7, but with the slider at 7 the text remains and 7.5 is stored. Likewise 5000 survives
    // because the slider is already at 1000.
    const struct {
        const char* what;
        const char* edit;
        const char* slider;
        int sliderBefore;
        const char* typed;
        int sliderAfter;
        const char* textAfter;
        float stored;
    } cases[] = {
        {"7.5 moves the slider from 20", "lineEdit_lineSmoothness",
         "horizontalSlider_lineSmoothness", 20, "7.5", 7, "7", 7},
        {"7.5 with the slider at 7 stays", "lineEdit_lineSmoothness",
         "horizontalSlider_lineSmoothness", 7, "7.5", 7, "7.5", 7.5f},
        {"2000 stops at the end", "lineEdit_lineSmoothness", "horizontalSlider_lineSmoothness", 20,
         "2000", 1000, "1000", 1000},
        {"5000 with the slider at the end stays", "lineEdit_lineSmoothness",
         "horizontalSlider_lineSmoothness", 1000, "5000", 1000, "5000", 5000},
        {"cleared smoothness goes to 1", "lineEdit_lineSmoothness",
         "horizontalSlider_lineSmoothness", 20, "", 1, "1", 1},
        {"cleared length at 1 stores 0", "lineEdit_flowLength", "horizontalSlider_flowLength", 1,
         "", 1, "", 0},
        {"bias below the range", "lineEdit_seedDistributionBias",
         "horizontalSlider_seedDistributionBias", 0, "-20.5", -15, "-15", -15},
    };
    for (const auto& c : cases) {
        open();
        // The starting position decides whether the typed text will move the slider, so it must be
        // set before the text.
        child<QSlider>(c.slider)->setValue(c.sliderBefore);
        set_text(c.edit, c.typed);
        EXPECT_EQ(child<QSlider>(c.slider)->value(), c.sliderAfter) << c.what;
        EXPECT_EQ(text(c.edit), QString(c.textAfter)) << c.what;
        press(QDialogButtonBox::Apply);
        const mGraphicVectorFieldFlowParams& p = stored();
        // The prefix lineEdit_ takes nine characters, so index 9 is the first letter of the field
        // name: l for lineSmoothness, f for flowLength, otherwise seedDistributionBias.
        const float value = c.edit[9] == 'l'   ? p.lineSmoothness
                            : c.edit[9] == 'f' ? p.flowLength
                                               : p.seedDistributionBias;
        EXPECT_FLOAT_EQ(value, c.stored) << c.what;
        // 3 lies within all three ranges and no case ends there, so the slider really moves and
        // sends its signal.
        child<QSlider>(c.slider)->setValue(3);  // moving the slider writes its integer
        EXPECT_EQ(text(c.edit), QString("3")) << c.what;
        // Apply has written to the layer, and the next dialog would start from that.
        layer->setFlowParam(defaults);
    }
}

TEST_F(FlowDialogTest, SeedSourcesAndColourSchemes) {
    // Row 0 sets neither flag, row 1 the rake alone and row 2 both. The form first opens on row 2,
    // so the order 0, 1, 2 makes each step a real change of row.
    const struct {
        int row;
        bool random, rake;
    } sources[] = {{0, false, false}, {1, false, true}, {2, true, true}};
    for (const auto& s : sources) {
        open();
        child<QComboBox>("comboBox_seedSource")->setCurrentIndex(s.row);
        press(QDialogButtonBox::Apply);
        EXPECT_EQ(stored().useRandomRake, s.random) << s.row;
        EXPECT_EQ(stored().useRake, s.rake) << s.row;
    }

    // The current row keeps a transfer function that came from elsewhere.
    mGraphicVectorFieldFlowParams p = defaults;
    // The id still names row 0 while the contents differ, so reloading the stock function for the
    // shown row would lose the 42.
    p.transferFunction.dataMax = 42;
    layer->setFlowParam(p);
    open();
    press(QDialogButtonBox::Apply);
    EXPECT_FLOAT_EQ(stored().transferFunction.dataMax, 42);
    child<QComboBox>("comboBox_colorSchemes")->setCurrentIndex(1);
    press(QDialogButtonBox::Apply);
    EXPECT_TRUE(stored().transferFunction == stockTransferFunctions[1]);
    // The id is checked by itself because it selects the row at the next open, as the unknown id
    // below shows.
    EXPECT_EQ(stored().transferFunction.id, stockTransferFunctions[1].id);

    // p still carries dataMax 42, so setFlowParam also replaces the scheme applied above. With an
    // id outside the three rows no row is selected, and OK must then keep the function instead of
    // looking up row -1.
    p.transferFunction.id = 7;  // no stock row
    layer->setFlowParam(p);
    open();
    EXPECT_EQ(child<QComboBox>("comboBox_colorSchemes")->currentIndex(), -1);
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(stored().transferFunction.id, 7);
    EXPECT_FLOAT_EQ(stored().transferFunction.dataMax, 42);
}

TEST_F(FlowDialogTest, ColoursKeepTheirAlphaAndPicksAreOpaque) {
    open();
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
    // Colours are packed as alpha, red, green, blue: 0xFF808080 is opaque grey 128 and 0xFFFF0000
    // opaque red.
    EXPECT_EQ(stored().diamondColor, 0xFF808080u);
    EXPECT_EQ(stored().shapeColor, 0xFFFF0000u);
    EXPECT_EQ(repaints, 1);

    mGraphicVectorFieldFlowParams p = defaults;
    // Green with alpha 0: a form that rebuilt untouched colours as opaque ones would turn it into
    // 0xFF00FF00.
    p.shapeColor = 0x0000FF00u;  // an alpha 0 from an older session
    layer->setFlowParam(p);
    open();
    seams.answer = QColor(0, 0, 255);
    child<QPushButton>("pushButton_diamondColor")->click();
    EXPECT_EQ(seams.picks, 1);
    EXPECT_EQ(seams.initial, QColor(128, 128, 128));
    press(QDialogButtonBox::Apply);
    EXPECT_EQ(stored().diamondColor, 0xFF0000FFu);
    EXPECT_EQ(stored().shapeColor, 0x0000FF00u);
    seams.answer = QColor();  // cancelled: nothing changes
    child<QPushButton>("pushButton_shapeColor")->click();
    press(QDialogButtonBox::Apply);
    EXPECT_EQ(stored().shapeColor, 0x0000FF00u);
}

TEST_F(FlowDialogTest, RefusedCountsAndClampedAccuracy) {
    // Up to four edits are filled per case; unset entries are null pointers and end the loop
    // below. The lattice case multiplies to 10^15, beyond 32 bits, so a wrapped product could slip
    // under the budget. The last case pairs 62500 seeds with a smoothness of 1000, which
    // SliderAndEditPairs applies without refusal at the default 64 seeds.
    const struct {
        const char* what;
        const char* edits[4];
        const char* texts[4];
        const char* message;
    } refused[] = {
        {"negative total", {"lineEdit_seedCountTotal"}, {"-1"}, "1 or more"},
        {"zero lattice axis", {"lineEdit_seedCountDimY"}, {"0"}, "1 or more"},
        {"lattice past the budget",
         {"lineEdit_seedCountDimX", "lineEdit_seedCountDimY", "lineEdit_seedCountDimZ"},
         {"100000", "100000", "100000"},
         "too large"},
        {"total past the budget",
         {"lineEdit_seedCountTotal", "lineEdit_lineSmoothness"},
         {"62500", "1000"},
         "too large"},
    };
    for (const auto& r : refused) {
        // The recorder lives through the whole test, so without this the count of one message
        // would include earlier cases.
        seams.messages.clear();
        open();
        for (int i = 0; i < 4 && r.edits[i]; ++i) set_text(r.edits[i], r.texts[i]);
        press(QDialogButtonBox::Ok);
        EXPECT_NE(dialog->result(), int(QDialog::Accepted)) << r.what;
        EXPECT_TRUE(dialog->isVisible()) << r.what;
        ASSERT_EQ(seams.messages.size(), 1) << r.what;
        EXPECT_TRUE(seams.messages[0].contains(r.message))
            << r.what << ": " << seams.messages[0].toStdString();
        // A refusal leaves these fields as they were: in the last case the smoothness, too, stays
        // at 20.
        EXPECT_EQ(stored().seedCountTotal, 64u) << r.what;
        EXPECT_EQ(stored().seedCountDimX, 4u) << r.what;
        EXPECT_FLOAT_EQ(stored().lineSmoothness, 20) << r.what;
    }
    // Accuracy is clamped to 0..1 instead of refused: 2 becomes 1 and -0.5 becomes 0. Empty text
    // and text without a number count as 0.
    const struct {
        const char* typed;
        float stored;
    } accuracies[] = {{"2", 1}, {"-0.5", 0}, {"0.25", 0.25f}, {"", 0}, {"x", 0}};
    for (const auto& a : accuracies) {
        open();
        set_text("lineEdit_integrationAccuracy", a.typed);
        press(QDialogButtonBox::Apply);
        EXPECT_FLOAT_EQ(stored().integrationAccuracy, a.stored) << a.typed;
    }
    // Apply stays; a later Cancel undoes nothing.
    open();
    set_text("lineEdit_verticalExaggeration", "25");
    press(QDialogButtonBox::Apply);
    EXPECT_TRUE(dialog->isVisible());
    press(QDialogButtonBox::Cancel);
    EXPECT_FLOAT_EQ(stored().verticalExaggeration, 25);
}
