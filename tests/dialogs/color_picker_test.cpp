// The colour picker: binding, typed components, the field and the strip with their markers
// and drags, against QColor's own HSV conversion; the pictures built only when needed.
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "dialog_app.h"
#include "dialogs/layers2d/colorPickerWidget.h"
#include "util/mTransferFunction.h"

namespace {

class ColorPickerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        start_dialog_app();
        picker.reset(new colorPickerWidget(nullptr));
        picker->resize(420, 140);
        picker->show();
        QApplication::processEvents();
    }
    // The whole text typed (or pasted) at once: textEdited comes only from the user.
    void type(QLineEdit* edit, const QString& text) {
        edit->setText(text);
        emit edit->textEdited(text);
    }
    static void mouse(QWidget* w, QEvent::Type type, QPoint at,
                      Qt::MouseButton button = Qt::LeftButton) {
        QMouseEvent e(type, at, w->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    int edit(QLineEdit* e) { return e->text().toInt(); }
    std::unique_ptr<colorPickerWidget> picker;
};

TEST_F(ColorPickerTest, BindingRoundsThePointAndShowsItEverywhere) {
    mColorControlPoint point{0.25f, 0, 0.9999f, 0.5f, 1.0f};
    picker->setColorControlPoint(&point);
    EXPECT_EQ(edit(picker->hueEdit()), 360);
    EXPECT_EQ(edit(picker->saturationEdit()), 128);
    EXPECT_EQ(edit(picker->valueEdit()), 255);
    EXPECT_FLOAT_EQ(point.hue, 1.0f);
    EXPECT_FLOAT_EQ(point.saturation, 128 / 255.0f);
    EXPECT_FLOAT_EQ(point.value, 1.0f);
    EXPECT_FLOAT_EQ(point.x, 0.25f);
    const QColor oracle = QColor::fromHsv(0, 128, 255);
    EXPECT_NEAR(edit(picker->redEdit()), oracle.red(), 1);
    EXPECT_NEAR(edit(picker->greenEdit()), oracle.green(), 1);
    EXPECT_NEAR(edit(picker->blueEdit()), oracle.blue(), 1);
    EXPECT_EQ(picker->field()->markerX(), 139);  // hue 360 at the field's right edge
    EXPECT_EQ(picker->field()->markerY(), 119 - 128 * 119 / 255);
    // Unbound: the edits keep the colour, the point is no longer written.
    picker->setColorControlPoint(nullptr);
    type(picker->hueEdit(), "90");
    EXPECT_FLOAT_EQ(point.hue, 1.0f);
    EXPECT_EQ(picker->currentHue(), 90);
}

TEST_F(ColorPickerTest, TypedComponentsAgainstQColor) {
    mColorControlPoint point{0, 0, 0.5f, 0.5f, 0.5f};
    picker->setColorControlPoint(&point);
    struct Case {
        const char* what;
        int edit;  // 0..5: h s v r g b
        const char* text;
        int hue, saturation, value;  // expected; -1: that of QColor for the RGB edits
    } cases[] = {
        {"hue 200", 0, "200", 200, 128, 128},
        {"hue abc reads 0", 0, "abc", 0, 128, 128},
        {"hue 400 ignored", 0, "400", 0, 128, 128},
        {"hue -5 ignored", 0, "-5", 0, 128, 128},
        {"saturation 256 ignored", 1, "256", 0, 128, 128},
        {"value 12", 2, "12", 0, 128, 12},
        {"hue 360", 0, "360", 360, 128, 12},
    };
    for (const Case& c : cases) {
        QLineEdit* edits[3] = {picker->hueEdit(), picker->saturationEdit(), picker->valueEdit()};
        type(edits[c.edit], c.text);
        EXPECT_EQ(picker->currentHue(), c.hue) << c.what;
        EXPECT_EQ(picker->currentSaturation(), c.saturation) << c.what;
        EXPECT_EQ(picker->currentValue(), c.value) << c.what;
    }
    EXPECT_EQ(picker->field()->markerX(), 139);
    EXPECT_FLOAT_EQ(point.hue, 1.0f);

    // RGB typed: QColor's conversion of the same components is the oracle.
    struct Rgb {
        int r, g, b;
    } colours[] = {{255, 0, 0}, {10, 200, 30}, {90, 60, 250}, {255, 255, 1}, {0, 0, 129}};
    for (const Rgb& c : colours) {
        picker->redEdit()->setText(QString::number(c.r));
        picker->greenEdit()->setText(QString::number(c.g));
        type(picker->blueEdit(), QString::number(c.b));
        const QColor q = QColor::fromRgb(c.r, c.g, c.b);
        EXPECT_NEAR(picker->currentHue(), q.hsvHue(), 1) << c.r << "," << c.g << "," << c.b;
        EXPECT_NEAR(picker->currentSaturation(), q.hsvSaturation(), 1)
            << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(picker->currentValue(), q.value()) << c.r << "," << c.g << "," << c.b;
        EXPECT_NEAR(edit(picker->hueEdit()), q.hsvHue(), 1);
    }
    // Red 255: (0, 255, 255) with the marker in the field's top-left corner.
    picker->greenEdit()->setText("0");
    picker->blueEdit()->setText("0");
    type(picker->redEdit(), "255");
    EXPECT_EQ(picker->currentHue(), 0);
    EXPECT_EQ(picker->currentSaturation(), 255);
    EXPECT_EQ(picker->currentValue(), 255);
    EXPECT_EQ(picker->field()->markerX(), 0);
    EXPECT_EQ(picker->field()->markerY(), 0);
    // A red outside 0..255 changes nothing; a green edit holding 300 reads as 255.
    type(picker->redEdit(), "256");
    EXPECT_EQ(picker->currentSaturation(), 255);
    picker->greenEdit()->setText("300");
    type(picker->blueEdit(), "0");
    EXPECT_EQ(picker->currentHue(), QColor::fromRgb(255, 255, 0).hsvHue());
}

TEST_F(ColorPickerTest, GreysAndBlackKeepTheHue) {
    mColorControlPoint point{0, 0, 0.5f, 0.5f, 0.5f};
    picker->setColorControlPoint(&point);
    type(picker->hueEdit(), "200");
    for (int grey : {128, 0, 255}) {
        picker->redEdit()->setText(QString::number(grey));
        picker->greenEdit()->setText(QString::number(grey));
        type(picker->blueEdit(), QString::number(grey));
        EXPECT_EQ(picker->currentHue(), 200) << grey;
        EXPECT_EQ(picker->currentSaturation(), 0) << grey;
        EXPECT_EQ(picker->currentValue(), grey) << grey;
        EXPECT_FLOAT_EQ(point.hue, 200 / 360.0f) << grey;
    }
}

TEST_F(ColorPickerTest, FieldDragsStayOnTheField) {
    colorMixerWidget* field = picker->field();
    type(picker->saturationEdit(), "255");  // marker on the top row
    type(picker->hueEdit(), "100");
    const QPoint marker(field->markerX(), field->markerY());
    ASSERT_EQ(marker.y(), 0);
    // Grabbed 9 px below and left of the marker, pulled to the field's top-right corner.
    mouse(field, QEvent::MouseButtonPress, marker + QPoint(-9, 9));
    mouse(field, QEvent::MouseMove, QPoint(139, 0));
    EXPECT_EQ(field->markerX(), 139);
    EXPECT_EQ(field->markerY(), 0);
    EXPECT_EQ(picker->currentHue(), 0);  // 360 is red again
    EXPECT_EQ(picker->currentSaturation(), 255);
    // Outside the field the drag stands still.
    mouse(field, QEvent::MouseMove, QPoint(60, 200));
    EXPECT_EQ(field->markerX(), 139);
    mouse(field, QEvent::MouseButtonRelease, QPoint(60, 60));
    mouse(field, QEvent::MouseMove, QPoint(10, 10));
    EXPECT_EQ(field->markerX(), 139);
}

TEST_F(ColorPickerTest, StripRowsMarkerAndDrags) {
    LuminancePickerWidget* strip = picker->strip();
    strip->setParent(nullptr);  // sized by hand, not by the layout
    strip->resize(20, 27);
    strip->show();
    QApplication::processEvents();
    strip->setColor(120, 200, 255);
    EXPECT_EQ(strip->markerY(), 0);
    strip->setColor(120, 200, 0);
    EXPECT_EQ(strip->markerY(), 20);
    strip->grab();
    EXPECT_EQ(strip->pictureRows(), 19);
    EXPECT_EQ(strip->markerX(), 15);
    // A drag past the bottom stops at value 0.
    strip->setColor(120, 200, 128);
    const QPoint marker(strip->markerX(), strip->markerY());
    mouse(strip, QEvent::MouseButtonPress, marker + QPoint(0, -4));
    mouse(strip, QEvent::MouseMove, QPoint(marker.x(), 26));
    EXPECT_EQ(strip->markerY(), 20);
    EXPECT_EQ(picker->currentValue(), 0);
    mouse(strip, QEvent::MouseButtonRelease, QPoint(marker.x(), 26));
    // A strip 5 px high has no room for its ramp: nothing divides by zero.
    strip->resize(20, 5);
    strip->setColor(10, 10, 100);
    strip->grab();
    EXPECT_EQ(strip->markerY(), (255 - 100) * 1 / 255);
    delete strip;
}

TEST_F(ColorPickerTest, PicturesAreBuiltOnlyWhenTheyChange) {
    colorMixerWidget* field = picker->field();
    LuminancePickerWidget* strip = picker->strip();
    picker->grab();
    const int fieldBuilds = field->pictureBuilds(), stripBuilds = strip->pictureBuilds();
    EXPECT_EQ(fieldBuilds, 1);
    picker->grab();
    picker->grab();
    EXPECT_EQ(strip->pictureBuilds(), stripBuilds);  // unchanged colour and size
    type(picker->hueEdit(), "33");
    picker->grab();
    EXPECT_EQ(strip->pictureBuilds(), stripBuilds + 1);
    strip->resize(strip->width(), strip->height() + 10);
    strip->grab();
    EXPECT_EQ(strip->pictureBuilds(), stripBuilds + 2);
    EXPECT_EQ(field->pictureBuilds(), 1);  // whatever changed
}

}  // namespace
