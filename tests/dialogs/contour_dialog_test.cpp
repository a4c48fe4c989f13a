// The contour options dialog on a grid layer read from a small type-4 file, and without a layer.
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest/QTest>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>

#include "data/micapsGridFiles.h"
#include "dialog_app.h"
#include "dialogs/dialogSeams.h"
#include "dialogs/dialogShell.h"
#include "dialogs/layers2d/contourDialog.h"
#include "graphics/mGraphicContour.h"
#include "layers/contour/mGraphicLayerGrid.h"
#include "layers/layer_fixture.h"

namespace {

// A grid layer that counts the two calls the dialog makes and can be told to fail.
class CountingGrid : public mGraphicLayerGrid {
  public:
    using mGraphicLayerGrid::mGraphicLayerGrid;
    // A failing call is counted too. With `fail` set the && skips the real computation, so the
    // layer's drawing and settings stay as they were.
    bool ComputeIsoline(int kind, obj_analysis_param oa, isoline_analysis_param ia) override {
        ++computes;
        return !fail && mGraphicLayerGrid::ComputeIsoline(kind, oa, ia);
    }
    void set_contour_param(int kind, const tagGraphicContourParam& p) override {
        ++sets;
        mGraphicLayerGrid::set_contour_param(kind, p);
    }
    int computes = 0, sets = 0;
    bool fail = false;
};

// 5 x 5 points from 100 E, 30 N, one degree apart; value = 10 x column + 5.
std::string write_ramp_file() {
    const std::string path = testing::TempDir() + "/ramp.000";
    std::ofstream out(path);
    // The header carries the box 100 to 104 by 30 to 34, 5 x 5 points, and the level interval 10,
    // start 10 and end 40 that the tests later find in the dialog.
    out << "diamond 4 ramp\n26 12 27 08 0 500 1 1 100 104 30 34 5 5 10 10 40 0 0\n";
    for (int r = 0; r < 5; ++r) {
        // Values depend on the column alone (5, 15, 25, 35, 45), so an isoline must run north to
        // south, and its longitude can be worked out from its level.
        for (int c = 0; c < 5; ++c) out << ' ' << 10 * c + 5;
        out << '\n';
    }
    return path;
}

template <class T>
T* child(QWidget* dialog, const char* name) {
    T* w = dialog->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// The dialog is given the layer and a pointer to the layer's own analysis settings, so tests read
// the results straight from the layer; counters and recorded messages show which steps led there.
class ContourDialogTest : public LayerFixture {
  protected:
    void SetUp() override {
        LayerFixture::SetUp();
        start_dialog_app();
        micaps_data4 g;
        ASSERT_EQ(read_datatype4(write_ramp_file().c_str(), g), 0);
        layer.reset(new CountingGrid("ramp", g));
        isoline_analysis_param ia;
        ia.by_range = true;
        ia.level_step = 4;
        ASSERT_TRUE(layer->ComputeIsoline(1, {0, 0, 0, 0, 0, 0, 0, false}, ia));
        // The setup's own computation gives the layer a drawing to replace or keep; the count
        // starts again so that tests see only the dialog's calls.
        layer->computes = 0;
        dialog_shell().repaint = [this] { ++repaints; };
    }
    void TearDown() override {
        // The dialog holds pointers into the layer and goes first. The repaint hook captures this
        // fixture and must be cleared before the fixture is gone.
        dialog.reset();
        layer.reset();
        dialog_shell().repaint = nullptr;
        LayerFixture::TearDown();
    }
    contourDialog* open() {
        // When a dialog is already open, the new one is built first and reads the settings, and
        // only then does reset() destroy the old one.
        dialog.reset(
            new contourDialog(layer.get(), entry_ia(), layer->get_contour_param(1), nullptr));
        dialog->show();
        return dialog.get();
    }
    isoline_analysis_param* entry_ia() { return layer->get_ia_param(1); }
    QPushButton* button(QDialogButtonBox::StandardButton which) {
        return child<QDialogButtonBox>(dialog.get(), "buttonBox")->button(which);
    }
    void set_text(const char* edit, const QString& text) {
        child<QLineEdit>(dialog.get(), edit)->setText(text);
    }
    QString text(const char* edit) { return child<QLineEdit>(dialog.get(), edit)->text(); }
    void click(const char* name) { child<QAbstractButton>(dialog.get(), name)->click(); }
    QComboBox* schemes() { return child<QComboBox>(dialog.get(), "comboBox_shadeScheme"); }

    std::unique_ptr<CountingGrid> layer;
    std::unique_ptr<contourDialog> dialog;
    // Message boxes and the colour picker are modal and would block the test, so the recorder
    // answers them from the fixture's construction to its destruction.
    SeamRecorder seams;
    int repaints = 0;
};

TEST(IsolineLevelText, DiscreteTextsGiveTheStoredLists) {
    // Text after a leading number is dropped, order is kept and each value goes through 32 bits,
    // as 0.1 shows. One token without a number, even an empty one after the last comma, makes the
    // whole text invalid.
    struct Case {
        const char* text;
        bool valid;
        std::vector<double> levels;
    } cases[] = {
        {"10,20,30", true, {10, 20, 30}},
        {"10, 20,30", true, {10, 20, 30}},
        {"10,20x,30", true, {10, 20, 30}},
        {"5,1,3", true, {5, 1, 3}},
        {"-2.5, 1e1", true, {-2.5, 10}},
        {"0.1", true, {double(0.1f)}},
        {"10,20,", false, {}},
        {"10,,20", false, {}},
        {"", false, {}},
        {"x10", false, {}},
        {",10", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The marker 99 shows that a valid text replaces the list instead of adding to it, and
        // that an invalid one leaves it untouched.
        std::vector<double> levels = {99};
        EXPECT_EQ(parse_isoline_levels(QByteArray(c.text), levels), c.valid);
        EXPECT_EQ(levels, c.valid ? c.levels : std::vector<double>{99});
    }
}

TEST_F(ContourDialogTest, OpensWithTheEntrysSettings) {
    entry_ia()->lon_start = 100.12345678;  // more decimals than the range shows
    open();
    EXPECT_EQ(dialog->windowTitle(), QString("Contour Analysis and Display"));
    // The form's size, wider where its texts need more room at the installed fonts.
    EXPECT_GE(dialog->width(), 391);
    EXPECT_EQ(dialog->height(), 487);
    EXPECT_EQ(text("lineEdit_lonStart"), QString("100.123457"));
    EXPECT_EQ(text("lineEdit_latEnd"), QString("34"));
    EXPECT_EQ(text("lineEdit_isolineStart"), QString("10"));  // the file's own range
    EXPECT_EQ(text("lineEdit_isolineInterval"), QString("10"));
    EXPECT_EQ(text("lineEdit_isolineEnd"), QString("40"));
    EXPECT_FALSE(child<QLineEdit>(dialog.get(), "lineEdit_isolineValues")->isEnabled());
    EXPECT_EQ(text("lineEdit_lineWidth"), QString("2"));
    // The first automatic colour's table value is 0: the button shows black.
    EXPECT_EQ(button_color(child<QPushButton>(dialog.get(), "pushButton_lineColor")),
              QColor(Qt::black));
    // The range read back differs from the stored one: OK recomputes.
    dialog->accept();
    EXPECT_EQ(layer->computes, 1);
    EXPECT_EQ(entry_ia()->lon_start, 100.123457);
}

TEST_F(ContourDialogTest, DiscreteLevelsAndAPickedColourApplyOnce) {
    open();
    seams.answer = QColor(0x12, 0x34, 0x56);
    click("radioButton_discreteFormat");
    set_text("lineEdit_isolineValues", "10, 20x,30");
    click("pushButton_lineColor");
    EXPECT_EQ(seams.picks, 1);
    EXPECT_EQ(seams.initial, QColor(Qt::black));
    button(QDialogButtonBox::Apply)->click();
    EXPECT_TRUE(seams.messages.isEmpty()) << seams.messages.join("; ").toStdString();
    EXPECT_EQ(entry_ia()->levels, (std::vector<double>{10, 20, 30}));
    EXPECT_FALSE(entry_ia()->by_range);
    const tagGraphicContourParam& p = layer->contours[0].param;
    // A picked colour switches off the automatic one: the index becomes -1 and the colour is
    // stored as 24 bits without alpha.
    EXPECT_EQ(p.color_index, -1);
    EXPECT_EQ(p.color, 0x123456u);
    EXPECT_EQ(layer->computes, 1);
    EXPECT_EQ(layer->sets, 1);
    EXPECT_EQ(repaints, 1);
    EXPECT_TRUE(dialog->isVisible());
    // Each level lies midway between the columns around it, all along the line.
    const std::vector<tag_isoline>& lines = layer->contours[0].contour->isolines;
    ASSERT_EQ(lines.size(), 3u);
    for (const tag_isoline& line : lines) {
        SCOPED_TRACE(line.value);
        ASSERT_FALSE(line.nodes.empty());
        // For level 10 the expected longitude is 100 + (10 - 5) / 10 = 100.5, halfway between the
        // columns with 5 and 15.
        for (const tag_isoline_node& n : line.nodes)
            EXPECT_NEAR(n.x, 100 + (line.value - 5) / 10, 1e-9);
    }
}

TEST_F(ContourDialogTest, OkWithoutEditsOnlyHandsOverTheDisplaySettings) {
    open();
    click("radioButton_discreteFormat");
    set_text("lineEdit_isolineValues", "0.1,15,25");
    button(QDialogButtonBox::Apply)->click();
    EXPECT_EQ(entry_ia()->levels, (std::vector<double>{double(0.1f), 15, 25}));
    EXPECT_EQ(layer->computes, 1);
    // Opened again, the 32-bit level shows all its digits and reads back the same.
    open();
    // Reading 0.100000001 and rounding to 32 bits gives the stored value again, so the OK below
    // finds no analysis change and the count of computations stays at 1.
    EXPECT_EQ(text("lineEdit_isolineValues"), QString("0.100000001,15,25"));
    EXPECT_EQ(text("lineEdit_isolineStart"), QString());
    EXPECT_EQ(layer->sets, 1);
    button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(layer->computes, 1);
    EXPECT_EQ(layer->sets, 2);
    EXPECT_EQ(repaints, 1);  // the Apply only
}

TEST_F(ContourDialogTest, ShadeMethodRecomputesASchemeChangeAloneDoesNot) {
    open();
    // Choosing a scheme also ticks the shade box, which turns shading on in the analysis settings;
    // that is why this first Apply computes.
    schemes()->setCurrentIndex(1);  // shading on: an analysis setting
    EXPECT_TRUE(child<QCheckBox>(dialog.get(), "checkBox_shadeIsoline")->isChecked());
    button(QDialogButtonBox::Apply)->click();
    EXPECT_EQ(layer->computes, 1);
    EXPECT_EQ(entry_ia()->shade, 1);
    // Going from scheme 1 to 2 leaves shading on, so only the display settings change and the
    // drawing is not computed again.
    schemes()->setCurrentIndex(2);
    button(QDialogButtonBox::Apply)->click();
    EXPECT_EQ(layer->computes, 1);
    EXPECT_EQ(layer->contours[0].param.shade_scheme, 2);
    click("radioButton_shadeVector");
    button(QDialogButtonBox::Apply)->click();
    EXPECT_EQ(layer->computes, 2);
    EXPECT_TRUE(entry_ia()->vector_shade);
    EXPECT_TRUE(layer->contours[0].param.shade_vector);
    EXPECT_EQ(layer->sets, 3);
    EXPECT_EQ(repaints, 3);
}

TEST_F(ContourDialogTest, ShadeBoxAndSchemeFollowEachOther) {
    open();
    QCheckBox* shade = child<QCheckBox>(dialog.get(), "checkBox_shadeIsoline");
    // Ticking the box on "No shading" picks the first real scheme, unticking returns to entry 0,
    // and picking a scheme ticks the box.
    shade->click();
    EXPECT_EQ(schemes()->currentText(), QString("Rainbow"));
    shade->click();
    EXPECT_EQ(schemes()->currentIndex(), 0);
    schemes()->setCurrentIndex(3);
    EXPECT_TRUE(shade->isChecked());
    // Shading computed but no scheme: opens checked on "No shading" and stays so.
    dialog.reset();
    // Opening must not let the two linked controls correct each other here: a scheme picked or a
    // box unticked on opening would change what OK stores.
    entry_ia()->shade = 1;
    open();
    EXPECT_TRUE(child<QCheckBox>(dialog.get(), "checkBox_shadeIsoline")->isChecked());
    EXPECT_EQ(schemes()->currentIndex(), 0);
    dialog->accept();
    EXPECT_EQ(entry_ia()->shade, 1);
    EXPECT_EQ(layer->contours[0].param.shade_scheme, 0);
    EXPECT_EQ(layer->computes, 0);
}

TEST_F(ContourDialogTest, InvalidInputLeavesTheDialogOpenAndTheEntryAlone) {
    // With a range of 10 to 40, an interval of 0 never advances and -10 moves away from the end. A
    // start of 104.5 lies past the end 104, and 34.5 past 34, so both boxes are reversed.
    struct Case {
        const char* what;
        const char* edit;
        const char* text;
        bool discrete;
        const char* message;
    } cases[] = {
        {"empty token", "lineEdit_isolineValues", "10,,20", true,
         "Warning: Invalid input isoline values"},
        {"reversed longitudes", "lineEdit_lonStart", "104.5", false,
         "Invalid input values for geographic range"},
        {"latitudes against the rows", "lineEdit_latStart", "34.5", false,
         "Invalid input values for geographic range"},
        {"interval 0", "lineEdit_isolineInterval", "0", false,
         "Warning: Invalid input isoline values"},
        {"interval away from the end", "lineEdit_isolineInterval", "-10", false,
         "Warning: Invalid input isoline values"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy of the settings and the address of the drawing: the same address afterwards shows
        // that the drawing was not replaced.
        const isoline_analysis_param before = *entry_ia();
        mGraphicContour* drawing = layer->contours[0].contour;
        open();
        seams.messages.clear();
        if (c.discrete) click("radioButton_discreteFormat");
        set_text(c.edit, c.text);
        button(QDialogButtonBox::Ok)->click();
        EXPECT_EQ(seams.messages, QStringList{c.message});
        EXPECT_TRUE(dialog->isVisible());
        button(QDialogButtonBox::Apply)->click();
        EXPECT_EQ(seams.messages.size(), 2);
        EXPECT_TRUE(*entry_ia() == before);
        EXPECT_EQ(entry_ia()->levels, before.levels);
        EXPECT_EQ(layer->contours[0].contour, drawing);
        // The counters never go below zero, so a sum of 0 proves that each is 0.
        EXPECT_EQ(layer->computes + layer->sets + repaints, 0);
        dialog.reset();
    }
}

TEST_F(ContourDialogTest, AFailedRecomputationIsReportedAndUndone) {
    const isoline_analysis_param before = *entry_ia();
    mGraphicContour* drawing = layer->contours[0].contour;
    layer->fail = true;
    open();
    // The interval must really change, since unchanged settings would not reach the computation
    // that is told to fail.
    set_text("lineEdit_isolineInterval", "5");
    button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(layer->computes, 1);
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_TRUE(seams.messages[0].contains("previous")) << seams.messages[0].toStdString();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(entry_ia()->level_step, before.level_step);  // matches the drawing still shown
    EXPECT_EQ(layer->contours[0].contour, drawing);
    EXPECT_EQ(layer->sets, 0);
    // A box outside the grid fails in the layer itself.
    layer->fail = false;
    // Back to the interval that is stored, so that the box alone is wrong: the grid ends at 104,
    // and 120 makes the real computation return false.
    set_text("lineEdit_isolineInterval", "10");
    set_text("lineEdit_lonEnd", "120");
    button(QDialogButtonBox::Apply)->click();
    EXPECT_EQ(layer->computes, 2);
    EXPECT_EQ(seams.messages.size(), 2);
    EXPECT_EQ(entry_ia()->lon_end, before.lon_end);
    EXPECT_EQ(repaints, 0);
}

TEST_F(ContourDialogTest, WithoutALayerOnlyTheCallersCopiesChange) {
    isoline_analysis_param ia = *entry_ia();
    tagGraphicContourParam shown = layer->contours[0].param;
    dialog.reset(new contourDialog(nullptr, &ia, &shown, nullptr));
    dialog->show();
    EXPECT_FALSE(button(QDialogButtonBox::Apply)->isEnabled());
    set_text("lineEdit_isolineEnd", "30");
    set_text("lineEdit_lineWidth", "3");
    // The same edits are made twice: Cancel must drop them, and OK must store them in `ia` and
    // `shown`.
    button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(ia.level_end, 40);
    EXPECT_EQ(shown.line_width, 2);
    dialog.reset(new contourDialog(nullptr, &ia, &shown, nullptr));
    dialog->show();
    set_text("lineEdit_isolineEnd", "30");
    set_text("lineEdit_lineWidth", "3");
    button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(ia.level_end, 30);
    EXPECT_EQ(shown.line_width, 3);
    EXPECT_EQ(entry_ia()->level_end, 40);
    EXPECT_EQ(layer->computes + layer->sets + repaints, 0);
}

// The real colour dialog, answered by a timer once it is up.
TEST_F(ContourDialogTest, TheRealColourDialogPicksAndCancels) {
    // Puts back the program's own colour picker in place of the fixture's recorder.
    reset_dialog_seams();
    open();
    QPushButton* line = child<QPushButton>(dialog.get(), "pushButton_lineColor");
    for (bool take : {false, true}) {
        SCOPED_TRACE(take);
        QTimer timer;
        // click() does not return while the picker is open, so the answer has to come from a timer
        // that runs in the picker's own event loop. It repeats every 20 ms until the picker is the
        // active modal window, then stops before answering.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QColorDialog* picker = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            if (!picker) return;
            timer.stop();
            picker->setCurrentColor(QColor(1, 2, 3));
            take ? picker->accept() : picker->reject();
        });
        timer.start(20);
        line->click();
        EXPECT_FALSE(timer.isActive());
    }
    EXPECT_EQ(button_color(line), QColor(1, 2, 3));
    dialog->accept();
    EXPECT_EQ(layer->contours[0].param.color, 0x010203u);
    EXPECT_EQ(layer->contours[0].param.color_index, -1);
}

}  // namespace
