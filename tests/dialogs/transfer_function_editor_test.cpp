// The transfer-function editor on a 400 x 200 widget over the fixture volume: points added
// where clicked, the colour bar unchanged by a new colour point, bounds dragged, menus by
// kind, removals refused below two points, drags held between neighbours, the colour picker
// following its point by index.
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "dialog_app.h"
#include "dialogs/layers2d/colorPickerWidget.h"
#include "dialogs/tools/transferFunctionWidget.h"
#include "volume_dialog_fixture.h"

namespace {

class TransferFunctionEditorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        start_dialog_app();
        tf = layer.param.transferFunction;
        editor.reset(new transferFunctionWidget(&layer, &tf, nullptr));
        editor->resize(400, 200);
        editor->show();
        QApplication::processEvents();
        ASSERT_EQ(editor->plotLeft(), 20);
        ASSERT_EQ(editor->plotWidth(), 360);
    }
    void send(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons held) {
        const QPoint at(x, y);
        QMouseEvent e(type, at, editor->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(editor.get(), &e);
    }
    void hover(int x, int y) { send(QEvent::MouseMove, x, y, Qt::NoButton, Qt::NoButton); }
    void right_click(int x, int y) {
        send(QEvent::MouseButtonPress, x, y, Qt::RightButton, Qt::RightButton);
    }
    void drag(int x0, int y0, int x1, int y1) {
        hover(x0, y0);
        send(QEvent::MouseButtonPress, x0, y0, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, x1, y1, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, x1, y1, Qt::LeftButton, Qt::NoButton);
    }
    // Right-clicks at (x, y) and triggers the menu entry of that text; false without it.
    bool choose(int x, int y, const char* text) {
        hover(x, y);
        right_click(x, y);
        QMenu* menu = editor->contextMenu();
        if (!menu) return false;
        for (QAction* a : menu->actions())
            if (a->text() == text) {
                a->trigger();
                return true;
            }
        return false;
    }
    FixtureVolume layer;
    mTransferFunction tf;
    std::unique_ptr<transferFunctionWidget> editor;
};

TEST_F(TransferFunctionEditorTest, NewPointsLandWhereClickedAndEqualPositionsGoAfter) {
    // A sample of the curve between the points at 0.6 and 1.
    const std::vector<double>& curve = editor->handleList()[2].curve;
    const int cx = int(std::lround(curve[2 * 200])), cy = int(std::lround(curve[2 * 200 + 1]));
    ASSERT_TRUE(choose(cx, cy, "New Opacity Control Point"));
    ASSERT_EQ(tf.opacityControlPoints.size(), 5u);
    EXPECT_FLOAT_EQ(tf.opacityControlPoints[3].x, float((cx - 20) / 360.0));
    EXPECT_FLOAT_EQ(tf.opacityControlPoints[3].opacity, float((175 - cy) / 150.0));
    EXPECT_EQ(editor->highlightedHandle(), -1);

    // A colour point on the bar: the bar's pixels stay as they were.
    const QImage before = editor->grab().toImage();
    ASSERT_TRUE(choose(150, 192, "New Color Control Point"));
    ASSERT_EQ(tf.colorControlPoints.size(), 5u);
    EXPECT_FLOAT_EQ(tf.colorControlPoints[2].x, float(130 / 360.0));
    const QImage after = editor->grab().toImage();
    int differ = 0;
    for (int y = 189; y <= 196; ++y)
        for (int x = 21; x < 379; ++x)
            if (std::abs(x - 150) > 3 && before.pixel(x, y) != after.pixel(x, y)) ++differ;
    EXPECT_EQ(differ, 0);

    // The same position again, the bar highlighted beside the new point: inserted after it.
    hover(160, 192);
    right_click(150, 192);
    ASSERT_NE(editor->contextMenu(), nullptr);
    editor->contextMenu()->actions().front()->trigger();
    ASSERT_EQ(tf.colorControlPoints.size(), 6u);
    EXPECT_FLOAT_EQ(tf.colorControlPoints[3].x, tf.colorControlPoints[2].x);
    EXPECT_FLOAT_EQ(tf.colorControlPoints[4].x, 0.6f);
}

TEST_F(TransferFunctionEditorTest, BoundsDragWithinEachOtherAndHaveNoMenu) {
    QSignalSpy spy(editor.get(), &transferFunctionWidget::domainRangeChanged);
    // The minimum's triangle: 92..108 across, 36 px right is ten data units.
    drag(100, 14, 136, 14);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][2].toInt(), 0);
    EXPECT_FLOAT_EQ(spy[0][0].toFloat(), 30);
    EXPECT_FLOAT_EQ(tf.dataMin, 30);
    // Past the maximum (80) it stops there.
    drag(130, 14, 379, 14);
    EXPECT_FLOAT_EQ(tf.dataMin, tf.dataMax);
    EXPECT_EQ(spy.last()[2].toInt(), 0);
    hover(300, 14);
    right_click(300, 14);
    EXPECT_EQ(editor->contextMenu(), nullptr);
    // Nothing highlighted: a right click does nothing either.
    hover(200, 60);
    right_click(200, 60);
    EXPECT_EQ(editor->contextMenu(), nullptr);
}

TEST_F(TransferFunctionEditorTest, DragsStopAtNeighboursAndOpacityStaysWithinOne) {
    drag(128, 145, 300, 0);  // point 1 towards and past point 2, up past the top
    EXPECT_FLOAT_EQ(tf.opacityControlPoints[1].x, tf.opacityControlPoints[2].x);
    EXPECT_FLOAT_EQ(tf.opacityControlPoints[1].opacity, 1);
    drag(236, 192, 25, 192);  // colour point 2 back past point 1
    EXPECT_FLOAT_EQ(tf.colorControlPoints[2].x, tf.colorControlPoints[1].x);
    for (size_t i = 1; i < tf.colorControlPoints.size(); ++i)
        EXPECT_LE(tf.colorControlPoints[i - 1].x, tf.colorControlPoints[i].x);
}

TEST_F(TransferFunctionEditorTest, RemovalsStopAtTwoPoints) {
    EXPECT_TRUE(choose(128, 145, "Remove Opacity Control Point"));
    EXPECT_EQ(tf.opacityControlPoints.size(), 3u);
    EXPECT_EQ(editor->highlightedHandle(), -1);
    EXPECT_EQ(editor->contextHandleIndex(), -1);
    EXPECT_TRUE(choose(236, 100, "Remove Opacity Control Point"));
    ASSERT_EQ(tf.opacityControlPoints.size(), 2u);
    EXPECT_TRUE(choose(20, 167, "Remove Opacity Control Point"));
    EXPECT_EQ(tf.opacityControlPoints.size(), 2u);
    EXPECT_TRUE(choose(128, 192, "Remove Color Control Point"));
    EXPECT_TRUE(choose(236, 192, "Remove Color Control Point"));
    EXPECT_TRUE(choose(380, 192, "Remove Color Control Point"));
    EXPECT_EQ(tf.colorControlPoints.size(), 2u);
}

TEST_F(TransferFunctionEditorTest, PickerFollowsItsPointByIndex) {
    colorPickerWidget picker(nullptr);
    editor->colorPicker = &picker;
    picker.companionWidget = editor.get();
    ASSERT_TRUE(choose(236, 192, "Edit Color Control Point"));
    EXPECT_EQ(editor->boundColorIndex(), 2);
    // An earlier point removed, then several added before it (the list grows and moves).
    ASSERT_TRUE(choose(128, 192, "Remove Color Control Point"));
    EXPECT_EQ(editor->boundColorIndex(), 1);
    for (int x : {40, 60, 80, 100, 120, 140}) {
        hover(x + 5, 192);
        right_click(x, 192);
        ASSERT_NE(editor->contextMenu(), nullptr);
        editor->contextMenu()->actions().front()->trigger();
        // The new point is bound; edit the one at 0.6 again.
    }
    int at06 = -1;
    for (size_t j = 0; j < tf.colorControlPoints.size(); ++j)
        if (std::fabs(tf.colorControlPoints[j].x - 0.6f) < 1e-6f) at06 = int(j);
    ASSERT_GE(at06, 0);
    const int x06 = int(std::lround(20 + 0.6 * 360));
    ASSERT_TRUE(choose(x06, 192, "Edit Color Control Point"));
    EXPECT_EQ(editor->boundColorIndex(), at06);
    ASSERT_TRUE(choose(40, 192, "Remove Color Control Point"));  // an earlier one
    EXPECT_EQ(editor->boundColorIndex(), at06 - 1);
    const std::vector<mColorControlPoint> others = tf.colorControlPoints;
    picker.hueEdit()->setText("90");
    emit picker.hueEdit()->textEdited("90");
    const mColorControlPoint& mine = tf.colorControlPoints[size_t(at06 - 1)];
    EXPECT_FLOAT_EQ(mine.x, 0.6f);
    EXPECT_FLOAT_EQ(mine.hue, 0.25f);
    for (size_t j = 0; j < others.size(); ++j)
        if (int(j) != at06 - 1) {
            EXPECT_FLOAT_EQ(tf.colorControlPoints[j].hue, others[j].hue) << j;
        }
    // The bound point itself removed: the picker has no point any more.
    ASSERT_TRUE(choose(x06, 192, "Remove Color Control Point"));
    EXPECT_EQ(editor->boundColorIndex(), -1);
    EXPECT_EQ(picker.colorControlPoint(), nullptr);
    // A swapped function: unbound too.
    ASSERT_TRUE(choose(380, 192, "Edit Color Control Point"));
    editor->setTransferFunction(&tf);
    EXPECT_EQ(picker.colorControlPoint(), nullptr);
    editor->colorPicker = nullptr;
}

TEST_F(TransferFunctionEditorTest, HistogramBarsStandWhereTheToolTipReportsThem) {
    const double bar = 360.0 / 256;
    const QImage image = editor->grab().toImage();
    // The fullest bin reaches the top of the plot in its own column only.
    const int peakX = int(20 + (FixtureVolume::kPeakBin + 0.5) * bar);
    EXPECT_EQ(image.pixel(peakX, 27), qRgb(0, 201, 201));
    EXPECT_NE(image.pixel(int(20 + (FixtureVolume::kPeakBin - 0.5) * bar), 27), qRgb(0, 201, 201));
    EXPECT_FLOAT_EQ(editor->histogramNormalised()[FixtureVolume::kPeakBin], 1.0f);
    EXPECT_GT(editor->histogramNormalised()[0], 0);  // bin 0 counts
}

}  // namespace
