// The volume-rendering options dialog on the fixture volume: renderer and scale round
// trips, refused data bounds that stay refused, a scheme change that refreshes the form,
// Apply writing the record and the colour table, and a picture of the dialog.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "dialog_app.h"
#include "dialogs/dialogShell.h"
#include "dialogs/layers2d/colorPickerWidget.h"
#include "dialogs/tools/DvrDialog.h"
#include "dialogs/tools/transferFunctionWidget.h"
#include "util/mColor.h"
#include "util/mTransferFunctionFile.h"
#include "volume_dialog_fixture.h"

namespace {

// Each test runs against its own FixtureVolume: it sets layer.param, calls open() to build the
// dialog on it, drives widgets by object name and reads layer.param again after apply(). The layer
// is declared before the dialog, so it is destroyed after the dialog that points to it.
class DvrDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        start_dialog_app();
        repaints = 0;
        // The hook captures this fixture, while dialog_shell() is reached from outside it, so
        // TearDown must clear the hook or a later repaint would call into a destroyed object.
        dialog_shell().repaint = [this] { ++repaints; };
    }
    void TearDown() override {
        dialog.reset();
        dialog_shell().repaint = nullptr;
    }
    void open() {
        // The new dialog is built before reset() deletes the old one. Values meant to show in the
        // form must be in layer.param before this call.
        dialog.reset(new DvrDialog(&layer, nullptr));
        dialog->show();
        QApplication::processEvents();
    }
    template <class T>
    T* find(const char* name) {
        T* w = dialog->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Types a whole text and finishes the edit as Return would.
    void type(const char* name, const QString& text) {
        QLineEdit* e = find<QLineEdit>(name);
        // setText sends neither textEdited nor editingFinished, so the signal that Return would
        // cause is emitted by hand.
        e->setText(text);
        emit e->editingFinished();
    }
    void apply() { find<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Apply)->click(); }
    FixtureVolume layer;
    std::unique_ptr<DvrDialog> dialog;
    int repaints = 0;
};

TEST_F(DvrDialogTest, RendererAndOpacityScaleRoundTrips) {
    // stored goes into the layer, shown is the row it selects and written is what applyChanges
    // puts in the working record. Four stored values fold into two: 3 selects row 1 and comes back
    // as 2, while 1 selects row 0 and comes back as 0.
    struct Case {
        int stored, shown, written;
        const char* text;
    } cases[] = {{3, 1, 2, "Ray casting"},
                 {1, 0, 0, "Texture slicing"},
                 {2, 1, 2, "Ray casting"},
                 {0, 0, 0, "Texture slicing"}};
    for (const Case& c : cases) {
        layer.param.rendererType = c.stored;
        open();
        QComboBox* renderer = find<QComboBox>("comboBox_rendererType");
        EXPECT_EQ(renderer->currentIndex(), c.shown) << c.stored;
        EXPECT_EQ(renderer->currentText(), c.text) << c.stored;
        dialog->applyChanges();
        EXPECT_EQ(dialog->working().rendererType, c.written) << c.stored;
    }
    // The slider counts hundredths: 37 is stored as 0.37 and must come back as 37 in a new dialog.
    find<QSlider>("verticalSlider_opacityScale")->setValue(37);
    apply();
    EXPECT_FLOAT_EQ(layer.param.transferFunction.opacityScale, 0.37f);
    // One repaint for the one Apply; the four direct applyChanges calls above asked for none.
    EXPECT_EQ(repaints, 1);
    open();
    EXPECT_EQ(find<QSlider>("verticalSlider_opacityScale")->value(), 37);
    EXPECT_EQ(dialog->windowTitle(), "Volume Rendering Options");
}

TEST_F(DvrDialogTest, RefusedDataBoundsMoveNothingAndAreNotApplied) {
    open();
    EXPECT_EQ(find<QLabel>("label_dataBoundMin")->text(), "0");
    EXPECT_EQ(find<QLabel>("label_dataBoundMax")->text(), "100");
    EXPECT_EQ(find<QLineEdit>("lineEdit_dataBoundMin")->text(), "20");
    // The first handle marks the lower data bound; the later check against valueToX(40) relies on
    // the same order.
    const double minX = dialog->editor()->handleList()[0].x;
    // Refused in turn: the minimum of the data itself in two spellings, text without a number, a
    // value below the data and one above it. Apply follows each, so a refused text cannot reach
    // the record by that way either.
    for (const char* text : {"0", "0.0", "abc", "-5", "150"}) {
        type("lineEdit_dataBoundMin", text);
        EXPECT_EQ(dialog->editor()->handleList()[0].x, minX) << text;
        apply();
        EXPECT_FLOAT_EQ(layer.param.transferFunction.dataMin, 20) << text;
    }
    // The maximum of the data is taken, as is a value inside the range.
    type("lineEdit_dataBoundMax", "100");
    type("lineEdit_dataBoundMin", "40");
    EXPECT_NEAR(dialog->editor()->handleList()[0].x, dialog->editor()->valueToX(40), 1e-3);
    apply();
    EXPECT_FLOAT_EQ(layer.param.transferFunction.dataMin, 40);
    EXPECT_FLOAT_EQ(layer.param.transferFunction.dataMax, 100);
}

TEST_F(DvrDialogTest, SchemeChangeRefreshesBoundsAndScaleAndUnbindsThePicker) {
    layer.param.transferFunction.opacityScale = 0.5f;
    open();
    find<QSlider>("verticalSlider_opacityScale")->setValue(80);
    type("lineEdit_dataBoundMin", "30");
    // The picker holds a pointer to a point inside the working function. A scheme change replaces
    // those points, so the picker must let go of it, which the null check below expects.
    dialog->picker()->setColorControlPoint(
        &dialog->editor()->transferFunction()->colorControlPoints[1]);
    QComboBox* schemes = find<QComboBox>("comboBox_colorSchemes");
    ASSERT_EQ(schemes->count(), 3);
    EXPECT_EQ(schemes->itemText(1), QString::fromLatin1(stockTransferFunctions[1].name));
    schemes->setCurrentIndex(1);
    EXPECT_EQ(dialog->picker()->colorControlPoint(), nullptr);
    EXPECT_EQ(find<QLineEdit>("lineEdit_dataBoundMin")->text(), "0");
    EXPECT_EQ(find<QLineEdit>("lineEdit_dataBoundMax")->text(), "100");
    EXPECT_EQ(find<QSlider>("verticalSlider_opacityScale")->value(),
              int(stockTransferFunctions[1].opacityScale * 100));
    apply();
    const mTransferFunction& stored = layer.param.transferFunction;
    EXPECT_EQ(stored.id, 1);
    EXPECT_FLOAT_EQ(stored.dataMin, 0);
    EXPECT_FLOAT_EQ(stored.dataMax, 100);
    // The scale passes through the whole-number slider, so the expected value repeats its
    // truncation: a scale of 0.555 would show as 55 and be stored as 0.55.
    EXPECT_FLOAT_EQ(stored.opacityScale, int(stockTransferFunctions[1].opacityScale * 100) * 0.01f);
    EXPECT_EQ(stored.colorControlPoints.size(),
              stockTransferFunctions[1].colorControlPoints.size());
    // The current scheme again changes nothing, even after an edit.
    dialog->editor()->transferFunction()->opacityControlPoints.front().opacity = 0.75f;
    // Selecting the row that is already current sends no currentIndexChanged, so the edited
    // opacity is not replaced by the stock one.
    schemes->setCurrentIndex(1);
    EXPECT_FLOAT_EQ(dialog->working().transferFunction.opacityControlPoints.front().opacity, 0.75f);
}

TEST_F(DvrDialogTest, ApplyWritesTheRecordAndTheColourTable) {
    open();
    find<QComboBox>("comboBox_rendererType")->setCurrentIndex(1);
    find<QComboBox>("comboBox_bitsPerVoxel")->setCurrentIndex(1);
    // The line edits in this block get setText without the editingFinished that type() sends, so
    // their values must reach the record without it.
    find<QLineEdit>("lineEdit_verticalStretchFactor")->setText("25");
    find<QCheckBox>("checkBox_lighting")->setChecked(true);
    find<QCheckBox>("checkBox_showBoundingBox")->setChecked(false);
    find<QLineEdit>("lineEdit_lonStart")->setText("75.5");
    find<QLineEdit>("lineEdit_latEnd")->setText("12.25");
    dialog->editor()->transferFunction()->opacityControlPoints[2].opacity = 0.7f;
    dialog->picker()->setColorControlPoint(
        &dialog->editor()->transferFunction()->colorControlPoints[2]);
    dialog->picker()->hueEdit()->setText("300");
    // setText does not send textEdited, the signal of a user's typing. The hue is typed in degrees
    // and stored as a share of the circle: 300 becomes 300 / 360, about 0.833.
    emit dialog->picker()->hueEdit()->textEdited("300");
    apply();
    const tagGraphicVolumeParam& p = layer.param;
    EXPECT_EQ(p.rendererType, 2);
    EXPECT_EQ(p.bitsPerVoxel, 16);
    EXPECT_FLOAT_EQ(p.verticalStretch, 25);
    EXPECT_TRUE(p.lighting);
    EXPECT_FALSE(p.showBoundingBox);
    EXPECT_FALSE(p.preintegration);
    EXPECT_DOUBLE_EQ(p.lonStart, 75.5);
    EXPECT_DOUBLE_EQ(p.latEnd, 12.25);
    EXPECT_FLOAT_EQ(p.transferFunction.opacityControlPoints[2].opacity, 0.7f);
    EXPECT_FLOAT_EQ(p.transferFunction.colorControlPoints[2].hue, 300 / 360.0f);
    EXPECT_FALSE(p.transferFunction != dialog->working().transferFunction);
    // The layer's table samples the function at 256 points.
    for (int i = 0; i < 256; ++i) {
        float h, s, v, r, g, b;
        // Dividing by 255 puts the first entry at 0 and the last at 1. An entry takes four
        // elements, red, green, blue and opacity: entry 51 samples 0.2 and fills elements 204 to
        // 207.
        p.transferFunction.mapColor(i / 255.0f, &h, &s, &v);
        mcolor_hsv2rgb(h, s, v, &r, &g, &b);
        EXPECT_NEAR(layer.colorTable[4 * i], r, 1e-6) << i;
        EXPECT_NEAR(layer.colorTable[4 * i + 1], g, 1e-6) << i;
        EXPECT_NEAR(layer.colorTable[4 * i + 2], b, 1e-6) << i;
        EXPECT_NEAR(layer.colorTable[4 * i + 3], p.transferFunction.mapOpacity(i / 255.0f), 1e-6)
            << i;
    }
    // OK applies and closes; Cancel after changes writes nothing.
    find<QLineEdit>("lineEdit_verticalStretchFactor")->setText("5");
    find<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    EXPECT_FLOAT_EQ(layer.param.verticalStretch, 25);
    open();
    find<QLineEdit>("lineEdit_verticalStretchFactor")->setText("5");
    find<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    EXPECT_FLOAT_EQ(layer.param.verticalStretch, 5);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(DvrDialogTest, PictureWithHistogramCurveBarAndPicker) {
    open();
    dialog->picker()->setColorControlPoint(
        &dialog->editor()->transferFunction()->colorControlPoints[2]);
    QApplication::processEvents();
    const QImage picture = dialog->grab().toImage();
    EXPECT_TRUE(picture.save(QString::fromStdString(dialog_output_dir() + "/dvr_dialog.png")));
    // The editor shows cyan bars and a green curve.
    const QImage view = dialog->editor()->grab().toImage();
    int cyan = 0, green = 0;
    for (int y = 0; y < view.height(); ++y)
        for (int x = 0; x < view.width(); ++x) {
            // The comparisons yield 0 or 1, so adding them counts pixels. Cyan must match exactly,
            // while green takes a range of shades and so can count blended pixels at the curve's
            // edge.
            cyan += view.pixel(x, y) == qRgb(0, 201, 201);
            green += qGreen(view.pixel(x, y)) > 200 && qRed(view.pixel(x, y)) < 60 &&
                     qBlue(view.pixel(x, y)) < 60;
        }
    EXPECT_GT(cyan, 500);
    EXPECT_GT(green, 100);
}

}  // namespace
