// The wind-field options dialog on the real type-11 sample, through a layer that counts its
// contour calls and can fail them.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

#include "data/micapsGridFiles.h"
#include "dialog_app.h"
#include "dialogs/dialogShell.h"
#include "dialogs/layers2d/contourDialog.h"
#include "dialogs/layers2d/streamOptionDialog.h"
#include "layers/layer_fixture.h"
#include "layers/stream/mGraphicLayerStream.h"
#include "util/mColorTables.h"

namespace {

// The fixture copies this into oaDefaults and hands the dialog that copy's address, so a test that
// changes its defaults leaves the next test's alone.
const obj_analysis_param kUpperairOa = {0, 160, 0, 80, 1.0, 3, 1, true};

std::string sample() { return std::string(TALVIX_FIXTURE_DIR) + "/micaps/type11/17041020.000"; }

// Both overrides are virtual, so calls the dialog makes through a plain mGraphicLayerStream
// pointer are counted here first and then do the real work on the real sample.
class CountingStream : public mGraphicLayerStream {
  public:
    using mGraphicLayerStream::mGraphicLayerStream;
    // The call is recorded before fail is looked at, so a refused attempt still counts. With fail
    // set, the && stops before the base class runs, which leaves contours untouched.
    bool ComputeIsoline(int kind, obj_analysis_param oa, isoline_analysis_param ia) override {
        ++computes;
        kinds.push_back(kind);
        return !fail && mGraphicLayerStream::ComputeIsoline(kind, oa, ia);
    }
    void set_contour_param(int kind, const tagGraphicContourParam& p) override {
        ++sets;
        mGraphicLayerStream::set_contour_param(kind, p);
    }
    int computes = 0, sets = 0;
    // Kinds in call order, repeats included. Comparing the whole vector therefore checks which
    // elements were computed and that nothing else was.
    std::vector<int> kinds;
    bool fail = false;
};

class StreamDialogTest : public LayerFixture {
  protected:
    // A failed ASSERT returns from here with layer still null. GoogleTest then skips the test body
    // but still runs TearDown, which copes because resetting an empty pointer does nothing.
    void SetUp() override {
        LayerFixture::SetUp();
        start_dialog_app();
        ASSERT_EQ(read_datatype11(sample().c_str(), data), 0);
        iaDefaults.by_range = true;
        iaDefaults.level_step = 4.0;
        layer.reset(new CountingStream(sample().c_str(), data));
        // The shell hooks capture this, so they must be cleared in TearDown. Otherwise a later
        // dialog would call into a fixture that is gone.
        dialog_shell().repaint = [this] { ++repaints; };
        // Records what the timer would do: run while the layer shows particles.
        dialog_shell().follow_particle_layers = [this] {
            ++toggles;
            timer_running = layer->do_particles_rendering();
        };
    }
    // The dialog goes before the layer because it was built on the raw pointer layer.get().
    void TearDown() override {
        dialog.reset();
        layer.reset();
        dialog_shell().repaint = nullptr;
        dialog_shell().follow_particle_layers = nullptr;
        LayerFixture::TearDown();
    }
    // The new dialog is built before reset() deletes the old one, so for a moment both exist on
    // the same layer. Calling this again is how a test checks what a fresh dialog reads back from
    // the layer.
    streamOptionDialog* open() {
        dialog.reset(new streamOptionDialog(layer.get(), &oaDefaults, &iaDefaults, nullptr));
        dialog->show();
        return dialog.get();
    }
    template <class T>
    T* child(const char* name) {
        // Widgets are found by object name, so renaming one in the form breaks the tests at run
        // time and not at compile time; the failure message prints the name.
        T* w = dialog->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString text(const char* name) { return child<QLineEdit>(name)->text(); }
    QString combo(const char* name) { return child<QComboBox>(name)->currentText(); }
    bool checked(const char* name) { return child<QAbstractButton>(name)->isChecked(); }
    // click() toggles a check box and emits clicked(), as a user would. setChecked() would emit
    // only toggled(), and slots bound to clicked() would not run.
    void click(const char* name) { child<QAbstractButton>(name)->click(); }
    // Items are chosen by their text, so the tests do not depend on list order. The box signals a
    // change only when the index really moves.
    void choose(const char* name, const char* item) {
        QComboBox* box = child<QComboBox>(name);
        box->setCurrentIndex(box->findText(item));
    }
    void set_text(const char* name, const char* t) { child<QLineEdit>(name)->setText(t); }
    void press(QDialogButtonBox::StandardButton which) {
        child<QDialogButtonBox>("buttonBox")->button(which)->click();
    }
    // Clears the records only. Contour entries and the layer's parameters stay, so a test can
    // measure a second Apply on a layer that already has a contour.
    void reset_counts() {
        layer->computes = layer->sets = 0;
        layer->kinds.clear();
    }

    micaps_data11 data;
    obj_analysis_param oaDefaults = kUpperairOa;
    isoline_analysis_param iaDefaults;
    std::unique_ptr<CountingStream> layer;
    std::unique_ptr<streamOptionDialog> dialog;
    SeamRecorder seams;
    int repaints = 0, toggles = 0;
    // Overwritten at each run of the hook. The toggles count is what shows that the hook ran at
    // all.
    bool timer_running = true;
};

TEST_F(StreamDialogTest, ANewLayerShowsItsDefaults) {
    // Set after SetUp has built the layer and before open(), so the expected colour 5 proves that
    // the index is read no earlier than the opening of the dialog.
    mGraphicLayerContour::_contour_color_index = 5;
    open();
    EXPECT_EQ(dialog->windowTitle(), QString("Stream Options"));
    EXPECT_EQ(combo("comboBox_graphicsType"), QString("Wind barbs"));
    EXPECT_EQ(text("lineEdit_streamlineWidth"), QString("1"));
    EXPECT_EQ(combo("comboBox_streamlineStyle"), QString("Solid"));
    EXPECT_EQ(combo("comboBox_streamlineDensity"), QString("2"));
    EXPECT_EQ(text("lineEdit_windVelocityThreshold"), QString("0"));
    EXPECT_EQ(text("lineEdit_skipGridCount"), QString("1"));
    EXPECT_EQ(combo("comboBox_derivedElement"), QString("Vorticity"));
    EXPECT_FALSE(checked("checkBox_showContour"));
    EXPECT_EQ(text("lineEdit_lineWidth"), QString("2"));
    EXPECT_EQ(combo("comboBox_lineStyle"), QString("Solid"));
    EXPECT_FALSE(checked("checkBox_shadeIsoline"));
    // QColor::rgb() fills the top byte with opaque alpha, while the table value may differ there.
    // The mask compares red, green and blue alone.
    EXPECT_EQ(button_color(child<QPushButton>("pushButton_lineColor")).rgb() & 0xffffff,
              MCOLOR_ISOLINE[5] & 0xffffff);
    EXPECT_EQ(button_color(child<QPushButton>("pushButton_streamlineColor")).rgb() & 0xffffff,
              layer->param.color & 0xffffff);
}

TEST_F(StreamDialogTest, OnlyANewDensityRetracesAndNoContourIsComputed) {
    // Taken before the change, while the density is still the default 2, to serve as the yardstick
    // for the retraced lines.
    const int64_t lines_at_2 = layer->streamlines.line_count;
    open();
    choose("comboBox_streamlineDensity", "4");
    press(QDialogButtonBox::Apply);
    EXPECT_EQ(layer->param.density, 4);
    EXPECT_GT(layer->streamlines.line_count, lines_at_2);  // traced anew, denser
    EXPECT_EQ(layer->computes, 0);
    EXPECT_TRUE(layer->contours.empty());
    EXPECT_EQ(repaints, 1);
}

TEST_F(StreamDialogTest, DivergenceWithShowContourIsComputedAndShown) {
    open();
    choose("comboBox_derivedElement", "Divergence");
    click("checkBox_showContour");
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    ASSERT_EQ(layer->contours.size(), 1u);
    // The contour kind and the selector bit are different numbers: Divergence is kind 16 with bit
    // 32, and Isotachs, in a later test, is kind 8 with bit 16.
    EXPECT_EQ(layer->contours[0].contour_kind, 16);
    EXPECT_EQ(layer->kinds, std::vector<int>{16});
    EXPECT_EQ(layer->param.contour_selector, 32u);
    EXPECT_NE(layer->contours[0].contour, nullptr);
    EXPECT_TRUE(seams.messages.isEmpty());

    // Opened again: the entry's element, checked; Apply without changes computes nothing.
    reset_counts();
    open();
    EXPECT_EQ(combo("comboBox_derivedElement"), QString("Divergence"));
    EXPECT_TRUE(checked("checkBox_showContour"));
    press(QDialogButtonBox::Apply);
    press(QDialogButtonBox::Apply);
    EXPECT_EQ(layer->computes, 0);
    // Each Apply passes the display settings on once, changed or not, so two presses give two sets
    // and no computation.
    EXPECT_EQ(layer->sets, 2);

    // A new level step recomputes: display settings around it, kept.
    reset_counts();
    iaDefaults.level_step = 0;  // not read for an element with an entry
    set_text("lineEdit_lineWidth", "3");
    click("checkBox_shadeIsoline");
    press(QDialogButtonBox::Apply);
    EXPECT_EQ(layer->computes, 1);
    // The counters were cleared above, so these figures belong to this one Apply: two sets with a
    // computation, against one set when nothing has to be recomputed.
    EXPECT_EQ(layer->sets, 2);
    EXPECT_EQ(layer->contours[0].param.line_width, 3);
    EXPECT_EQ(layer->contours[0].param.shade_scheme, 1);

    // Unchecking clears the bit; the entry stays.
    click("checkBox_showContour");
    press(QDialogButtonBox::Apply);
    EXPECT_EQ(layer->param.contour_selector, 0u);
    EXPECT_EQ(layer->contours.size(), 1u);
}

TEST_F(StreamDialogTest, EachElementKeepsItsOwnSettingsWhileOpen) {
    open();
    // Vorticity unchecked and without entry: its edits are dropped on switching.
    set_text("lineEdit_lineWidth", "7");
    choose("comboBox_derivedElement", "Isotachs");
    click("checkBox_showContour");
    set_text("lineEdit_lineWidth", "5");
    // Isotachs is left while Show Contour is checked, so its width 5 is remembered. Vorticity was
    // left unchecked and comes back with the default 2, not the 7 typed before.
    choose("comboBox_derivedElement", "Vorticity");
    EXPECT_EQ(text("lineEdit_lineWidth"), QString("2"));
    EXPECT_FALSE(checked("checkBox_showContour"));
    choose("comboBox_derivedElement", "Isotachs");
    EXPECT_EQ(text("lineEdit_lineWidth"), QString("5"));
    EXPECT_TRUE(checked("checkBox_showContour"));
    // Apply while on Vorticity: isotachs are made, Vorticity shows the defaults again.
    choose("comboBox_derivedElement", "Vorticity");
    press(QDialogButtonBox::Apply);
    // Apply works on the remembered elements, not just on the one in the combo box: Isotachs is
    // computed although Vorticity is current.
    EXPECT_EQ(layer->kinds, std::vector<int>{8});
    EXPECT_EQ(layer->param.contour_selector, 16u);
    EXPECT_EQ(combo("comboBox_derivedElement"), QString("Vorticity"));
    EXPECT_FALSE(checked("checkBox_showContour"));
    EXPECT_EQ(text("lineEdit_lineWidth"), QString("2"));
}

TEST_F(StreamDialogTest, WidthAndSkipAreStoredAsTheLayerDrawsThem) {
    open();
    // Skip is held at 1 or more and width at 0 or more. Text that is no number reads as 0, so
    // "abc" gives skip 1 and width 0, while "6" and "3" pass unchanged.
    struct Case {
        const char* skip;
        const char* width;
        int stored_skip, stored_width;
    } cases[] = {{"0", "-2", 1, 0}, {"-3", "4", 1, 4}, {"abc", "abc", 1, 0}, {"6", "3", 6, 3}};
    // One dialog serves all the cases, so each Apply must also replace what the case before it
    // stored.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skip);
        set_text("lineEdit_skipGridCount", c.skip);
        set_text("lineEdit_streamlineWidth", c.width);
        set_text("lineEdit_windVelocityThreshold", "2.5");
        press(QDialogButtonBox::Apply);
        EXPECT_EQ(layer->param.skip, c.stored_skip);
        EXPECT_EQ(layer->param.line_width, c.stored_width);
        EXPECT_DOUBLE_EQ(layer->param.velocity_threshold, 2.5);
    }
}

TEST_F(StreamDialogTest, ApplyBringsTheParticleTimerInLine) {
    open();
    choose("comboBox_graphicsType", "Trajectory animation");
    // The hook asks the layer whether it renders particles, so Apply must store the new graphics
    // type before calling it. In the other order timer_running would still follow the old type.
    press(QDialogButtonBox::Apply);
    EXPECT_EQ(toggles, 1);
    EXPECT_TRUE(timer_running);
    choose("comboBox_graphicsType", "Wind barbs");
    press(QDialogButtonBox::Apply);
    EXPECT_EQ(toggles, 2);
    EXPECT_FALSE(timer_running);
    // OK leaves the timer to the opener.
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(toggles, 2);
}

TEST_F(StreamDialogTest, StreamlineColourPickSetsAnExplicitColour) {
    open();
    seams.answer = QColor(10, 20, 30);
    click("pushButton_streamlineColor");
    seams.answer = QColor();  // cancelled: nothing changes
    click("pushButton_lineColor");
    press(QDialogButtonBox::Apply);
    // The cancelled pick counts too: the recorder counts openings of the colour picker, not
    // colours taken.
    EXPECT_EQ(seams.picks, 2);
    // 10, 20, 30 is 0a, 14, 1e in hex, and the alpha byte is stored as zero. The index of -1 below
    // marks a colour that no longer comes from the colour table.
    EXPECT_EQ(layer->param.color, 0x0a141eu);
    EXPECT_EQ(layer->param.color_index, -1);
}

// Mended: one contour dialog per click, deleted after it closes.
TEST_F(StreamDialogTest, MoreOptionsLeavesNoChildDialogs) {
    open();
    for (int i = 0; i < 5; ++i) {
        // Queued before the click, because the click does not return while the modal dialog is
        // open. The timer fires inside that dialog's own event loop and rejects it, which lets the
        // loop go on.
        QTimer::singleShot(0, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                static_cast<QDialog*>(modal)->reject();
        });
        click("pushButton_moreContourOptions");
    }
    // The search covers all descendants, so a dialog merely hidden after closing would still be
    // found, up to five of them here.
    EXPECT_TRUE(dialog->findChildren<contourDialog*>().isEmpty());
}

// Mended: a failed contouring is said once, and OK leaves the dialog open.
TEST_F(StreamDialogTest, AFailedContourIsReportedOnce) {
    // Makes ComputeIsoline return false without touching the real layer, which is why contours is
    // still empty at the end.
    layer->fail = true;
    open();
    choose("comboBox_derivedElement", "Isotachs");
    click("checkBox_showContour");
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(seams.messages.size(), 1);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(layer->contours.empty());
}

}  // namespace
