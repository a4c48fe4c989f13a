// The isosurface options dialog and its histogram on an isosurface layer without GL: values
// -10..10 and a made-up histogram. Marker drags go through QMouseEvents sent to the widget.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QtTest/QTest>

#include <cmath>
#include <memory>

#include "dialog_app.h"
#include "dialogs/colorButton.h"
#include "dialogs/dialogShell.h"
#include "dialogs/dialogText.h"
#include "dialogs/tools/IsosurfaceDialog.h"
#include "dialogs/tools/histogramWidget.h"
#include "volume/mGraphicLayerIsosurface.h"

#include <gtest/gtest.h>

namespace {

// The real layer with its value range and histogram set by hand: bins 40 and 200 hold
// counts, bin 120 is the fullest.
class FixtureIsosurface : public mGraphicLayerIsosurface {
  public:
    FixtureIsosurface() : mGraphicLayerIsosurface("") {
        dataMin = -10;
        dataMax = 10;
        for (float& h : histogram) h = 0;
        // 256 bins span -10..10, so a bin's middle lies at -10 + 20 * (bin + 0.5) / 256: about
        // -6.84 for bin 40, -0.59 for bin 120 and 5.66 for bin 200.
        histogram[40] = 30;
        histogram[120] = 90;
        histogram[200] = 45;
        // This is the index of the fullest bin, not its count of 90, so it must follow any change
        // to the counts.
        histogramPeak = 120;
        isoParam.isoValue = 0;
        param.rendererType = 2;
        param.lonStart = 100, param.lonEnd = 110, param.latStart = 20, param.latEnd = 30;
    }
};

// The tests drive a dialog on the fixture layer and read the result from layer.isoParam and
// layer.param. The isovalue shows in three places that must agree, the edit, the histogram's
// marker and workingIsovalue(); the layer gets it at Apply or OK.
class IsosurfaceDialogTest : public testing::Test {
  protected:
    void SetUp() override {
        start_dialog_app();
        dialog_shell().repaint = [this] { ++repaints; };
    }
    void TearDown() override {
        dialog.reset();
        dialog_shell().repaint = nullptr;
    }
    IsosurfaceDialog* open() {
        dialog.reset(new IsosurfaceDialog(&layer, nullptr));
        dialog->show();
        // Gives the histogram its shown size before a test reads marker or plot positions from it.
        QApplication::processEvents();
        return dialog.get();
    }
    template <class T>
    T* child(const char* name) {
        T* w = dialog->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QLineEdit* edit(const char* name) { return child<QLineEdit>(name); }
    void press(QDialogButtonBox::StandardButton which) {
        child<QDialogButtonBox>("buttonBox")->button(which)->click();
    }
    histogramWidget* histogram() { return dialog->histogram(); }
    void mouse(QEvent::Type type, double x, double y, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
        // button is the one that caused the event and buttons those held down, so a move during a
        // drag passes NoButton with LeftButton held. sendEvent delivers before it returns, so
        // results can be checked on the next line.
        QMouseEvent event(type, QPointF(x, y), histogram()->mapToGlobal(QPointF(x, y).toPoint()),
                          button, buttons, Qt::NoModifier);
        QApplication::sendEvent(histogram(), &event);
    }
    // Types a value into the isovalue edit and presses Return there.
    void type_isovalue(const QString& text) {
        QLineEdit* e = edit("lineEdit_isovalue");
        e->setFocus();
        // Selecting the old text makes the typed keys replace it. Real key events matter here
        // because Return could pass on from the edit to the dialog's default button and close it.
        e->selectAll();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
    }

    FixtureIsosurface layer;
    std::unique_ptr<IsosurfaceDialog> dialog;
    SeamRecorder seams;
    int repaints = 0;
};

}  // namespace

TEST_F(IsosurfaceDialogTest, FormShowsTheLayer) {
    open();
    dialog->grab().save(QString::fromStdString(dialog_output_dir() + "/isosurface_dialog.png"));
    EXPECT_EQ(dialog->windowTitle(), QString("Isosurface Options"));
    EXPECT_FALSE(child<QComboBox>("comboBox_rendererType")->isEnabled());
    EXPECT_EQ(child<QComboBox>("comboBox_rendererType")->currentText(), QString("Ray Casting"));
    EXPECT_EQ(child<QLabel>("label_dataBoundMin")->text(), QString("-10"));
    EXPECT_EQ(child<QLabel>("label_dataBoundMax")->text(), QString("10"));
    EXPECT_EQ(edit("lineEdit_lonEnd")->text(), QString("110"));
    EXPECT_EQ(edit("lineEdit_opacity")->text(), QString("255"));
    EXPECT_EQ(button_color(child<QPushButton>("pushButton_isocolor")), QColor(255, 255, 255));
    // The marker starts at 0, the middle of the track.
    histogramWidget* h = histogram();
    EXPECT_NEAR(h->markerCentre(), h->plotLeft() + 0.5 * h->plotWidth(), 1.0);
}

TEST_F(IsosurfaceDialogTest, ReturnMovesTheMarkerAndKeepsTheDialogOpen) {
    open();
    histogramWidget* h = histogram();
    // The share is (value + 10) / 20, so 5 gives 0.75, and 11 is held at 10. All cases run in one
    // dialog, so each starts from the value the last one left.
    const struct {
        const char* typed;
        double value;
        double markerShare;  // along the track
    } cases[] = {{"5", 5, 0.75},
                 {"-10", -10, 0},
                 {"10", 10, 1},
                 {"11", 10, 1},
                 {"x", 0, 0.5}};  // refused; then text without a number reads 0
    for (const auto& c : cases) {
        type_isovalue(c.typed);
        EXPECT_TRUE(dialog->isVisible()) << c.typed;
        // A dialog that has not been closed reports Rejected, so together with the visibility
        // check this shows that Return did not accept it.
        EXPECT_EQ(dialog->result(), int(QDialog::Rejected)) << c.typed;
        EXPECT_FLOAT_EQ(dialog->workingIsovalue(), float(c.value)) << c.typed;
        EXPECT_NEAR(h->markerCentre(), h->plotLeft() + c.markerShare * h->plotWidth(), 1.0)
            << c.typed;
    }
    EXPECT_EQ(repaints, 0);
}

TEST_F(IsosurfaceDialogTest, DraggingStopsAtTheEndsOfTheTrack) {
    open();
    histogramWidget* h = histogram();
    float sent = 99;
    int signals_ = 0;
    QObject::connect(h, &histogramWidget::isovalueChanged, [&](float v) {
        sent = v;
        ++signals_;
    });
    const double x0 = h->markerCentre(), y = h->markerMiddleY();
    mouse(QEvent::MouseButtonPress, x0, y, Qt::LeftButton, Qt::LeftButton);
    // A quarter along the track is -10 + 0.25 * 20 = -5.
    const double quarter = h->plotLeft() + 0.25 * h->plotWidth();
    mouse(QEvent::MouseMove, quarter, y, Qt::NoButton, Qt::LeftButton);
    EXPECT_NEAR(sent, -5, 0.2);
    // The edit's text must read back as exactly the float that was sent, so it cannot be a
    // shortened form.
    EXPECT_EQ(edit("lineEdit_isovalue")->text().toDouble(), double(sent));
    // Past the right end: the last taken position stays.
    const double end = h->plotLeft() + h->plotWidth();
    mouse(QEvent::MouseMove, end, y, Qt::NoButton, Qt::LeftButton);
    EXPECT_NEAR(sent, 10, 0.2);
    // The next two moves lie past the end and must send no signal, not even a repeat of the end
    // value.
    const int taken = signals_;
    mouse(QEvent::MouseMove, end + 15, y, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, h->width() - 1, y, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(signals_, taken);
    EXPECT_NEAR(h->markerCentre(), end, 1.0);
    // And past the left end.
    mouse(QEvent::MouseMove, h->plotLeft(), y, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, 1, y, Qt::NoButton, Qt::LeftButton);
    EXPECT_NEAR(sent, -10, 0.2);
    EXPECT_NEAR(h->markerCentre(), h->plotLeft(), 1.0);
    mouse(QEvent::MouseButtonRelease, 1, y, Qt::LeftButton, Qt::NoButton);
    // After the release a move with no button held is mere hovering and must send nothing.
    const int released = signals_;
    mouse(QEvent::MouseMove, quarter, y, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(signals_, released);
    press(QDialogButtonBox::Ok);
    EXPECT_FLOAT_EQ(layer.isoParam.isoValue, sent);
}

TEST_F(IsosurfaceDialogTest, OpacityRendererAndRefusedIsovalues) {
    // The edit works in 0..255 and the layer in 0..1: 128 becomes 128 / 255, about 0.502. Values
    // past the ends are clamped and empty text reads as 0.
    const struct {
        const char* typed;
        float alpha;
    } opacities[] = {{"128", 128 / 255.0f}, {"300", 1}, {"-4", 0}, {"", 0}};
    for (const auto& o : opacities) {
        open();
        edit("lineEdit_opacity")->setText(o.typed);
        press(QDialogButtonBox::Apply);
        EXPECT_FLOAT_EQ(layer.isoParam.alpha, o.alpha) << o.typed;
        EXPECT_EQ(layer.param.rendererType, 2) << o.typed;  // as the layer had it
    }
    // An isovalue outside the range is refused at OK: one message, nothing written.
    layer.isoParam.isoValue = 1;
    open();
    // setText without Return leaves the bad value in the edit, so the check falls to OK. The
    // layer's 1 differs from the fixture's 0, which tells a restored value from a default.
    edit("lineEdit_isovalue")->setText("25");
    // Valid in itself, but it must not be written while the isovalue is refused.
    edit("lineEdit_verticalStretchFactor")->setText("3");
    press(QDialogButtonBox::Ok);
    EXPECT_NE(dialog->result(), int(QDialog::Accepted));
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_TRUE(seams.messages[0].contains("outside"));
    EXPECT_FLOAT_EQ(layer.isoParam.isoValue, 1);
    EXPECT_NE(layer.param.verticalStretch, 3);
    // The refusal puts the layer's isovalue back in the edit but leaves the typed stretch, so a
    // second OK succeeds and writes 3.
    EXPECT_EQ(edit("lineEdit_isovalue")->text(), QString("1"));
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
    EXPECT_FLOAT_EQ(layer.param.verticalStretch, 3);

    // Colour: a pick writes the components; a cancel keeps them.
    open();
    // The components are stored as shares of 255: 51 / 255 = 0.2.
    seams.answer = QColor(255, 0, 51);
    child<QPushButton>("pushButton_isocolor")->click();
    press(QDialogButtonBox::Apply);
    EXPECT_FLOAT_EQ(layer.isoParam.red, 1);
    EXPECT_FLOAT_EQ(layer.isoParam.green, 0);
    EXPECT_FLOAT_EQ(layer.isoParam.blue, 0.2f);
}

TEST_F(IsosurfaceDialogTest, ToolTipAndBarOfTheBinUnderThePointer) {
    open();
    histogramWidget* h = histogram();
    // Ten pixels a bin, so that a bar one bin off would show.
    child<QWidget>("widget_isovalueSelectorView")->resize(int(2560 / 0.9) + 1, 150);
    QApplication::processEvents();
    const double bar = h->plotWidth() / 256;
    ASSERT_GT(bar, 9.9);
    for (int bin : {40, 120, 200}) {
        const double x = h->plotLeft() + (bin + 0.5) * bar;
        mouse(QEvent::MouseMove, x, h->plotTop() + 5, Qt::NoButton, Qt::NoButton);
        // The middle of the bar turned back into a data value. Only its first four characters are
        // compared, so bin 40 must read -6.8 and further digits may differ.
        const double value = -10 + 20 * (x - h->plotLeft()) / h->plotWidth();
        const QString count = bin == 40 ? "30" : bin == 120 ? "90" : "45";
        EXPECT_TRUE(h->lastToolTip().startsWith("Data:" + number_text(value, 1e-9).left(4)))
            << h->lastToolTip().toStdString();
        EXPECT_TRUE(h->lastToolTip().endsWith("\nHistogram:" + count))
            << h->lastToolTip().toStdString();
    }
    // The bars stand where the tool tip reads their bins.
    const QImage picture = h->grab().toImage();
    picture.save(QString::fromStdString(dialog_output_dir() + "/isosurface_histogram_wide.png"));
    // A row just above the lower edge of the plot, low enough to cross all three bars whatever
    // their height.
    const int bottom = int(h->plotTop() + h->plotHeight()) - 2;
    for (int bin : {40, 120, 200}) {
        const int x = int(h->plotLeft() + (bin + 0.5) * bar);
        EXPECT_EQ(QColor(picture.pixel(x, bottom)), QColor(0, 201, 201)) << bin;
        // Two bars to the left are bins 38, 118 and 198, which are empty, so the black background
        // must show there.
        EXPECT_EQ(QColor(picture.pixel(x - int(2 * bar), bottom)), QColor(Qt::black)) << bin;
    }
    // The fullest bin reaches the top of the plot.
    const int x120 = int(h->plotLeft() + 120.5 * bar);
    EXPECT_EQ(QColor(picture.pixel(x120, int(h->plotTop()) + 2)), QColor(0, 201, 201));
}
