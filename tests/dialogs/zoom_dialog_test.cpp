// "Zoom to Area": the four edits against the caller's rectangle (x west, y north, width
// east - west, height south - north), refusals as one message with the rectangle kept.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <string>

#include "dialog_app.h"
#include "dialogs/layers2d/zoomToAreaDialog.h"

namespace {

const QRectF kChina(70, 55, 70, -40);  // 70..140 E, 15..55 N

// The texts for the four edits in the order west, east, south, north, which is not the order of
// QRectF's fields, and whether OK should take them.
struct Typed {
    const char *west, *east, *south, *north;
    bool accepted;
};

// findChild matches on type and object name and returns null when nothing fits, so renaming an
// edit in the dialog makes this helper crash rather than fail.
void type_in(zoomToAreaDialog& dialog, const Typed& t) {
    dialog.findChild<QLineEdit*>("lineEdit_zoomLonStart")->setText(t.west);
    dialog.findChild<QLineEdit*>("lineEdit_zoomLonEnd")->setText(t.east);
    dialog.findChild<QLineEdit*>("lineEdit_zoomLatStart")->setText(t.south);
    dialog.findChild<QLineEdit*>("lineEdit_zoomLatEnd")->setText(t.north);
}

TEST(ZoomToAreaDialog, EditsShowTheRectangle) {
    start_dialog_app();
    // East is 100.5 + 19.5 = 120 and south is 45.25 - 25.25 = 20; both are expected without
    // trailing zeros.
    QRectF area(100.5, 45.25, 19.5, -25.25);
    zoomToAreaDialog dialog(&area, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QString("Zoom to Area"));
    EXPECT_EQ(dialog.findChild<QLineEdit*>("lineEdit_zoomLonStart")->text(), QString("100.5"));
    EXPECT_EQ(dialog.findChild<QLineEdit*>("lineEdit_zoomLonEnd")->text(), QString("120"));
    EXPECT_EQ(dialog.findChild<QLineEdit*>("lineEdit_zoomLatStart")->text(), QString("20"));
    EXPECT_EQ(dialog.findChild<QLineEdit*>("lineEdit_zoomLatEnd")->text(), QString("45.25"));
}

TEST(ZoomToAreaDialog, RangesAcceptedAndRefused) {
    start_dialog_app();
    // The 0.1 degree limit meets values already rounded to float, so the same typed width is
    // refused at 100 and taken at 10.
    const Typed cases[] = {
        {"100", "120", "20", "45", true},
        {"100", "100.05", "20", "45", false},  // narrower than 0.1 degree
        {"100", "100.1", "20", "45", false},   // 100.1f is 100.0999985
        {"10", "10.1", "20", "45", true},      // 10.1f is 10.1000004
        {"100", "120", "45", "20", false},     // latitudes swapped
        {"120", "100", "20", "45", false},     // longitudes swapped
        {"", "", "", "", false},               // all read as 0
        {"nan", "120", "20", "45", false},
        {"100", "120", "20", "nan", false},
        {"100", "inf", "20", "45", false},
        {"100", "120", "20", "95", false},  // beyond the pole
        {"100", "120", "-91", "45", false},
        {"100", "120", "-90", "90", true},
        {"100abc", "120", "20", "45", true},  // atof reads the leading number
    };
    for (const Typed& t : cases) {
        SCOPED_TRACE(std::string(t.west) + " " + t.east + " " + t.south + " " + t.north);
        SeamRecorder seams;
        QRectF area = kChina;
        zoomToAreaDialog dialog(&area, nullptr);
        // show() returns at once, unlike exec(), so the test can type and click itself, and the
        // visibility check after a refusal means something.
        dialog.show();
        type_in(dialog, t);
        dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        if (!t.accepted) {
            EXPECT_EQ(seams.messages, QStringList{"Invalid input values for geographic range"});
            EXPECT_EQ(area, kChina);
            // The result is 0 both for a rejected dialog and for one still open, so it is
            // visibility that proves the refusal left the dialog open.
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(dialog.result(), 0);
            continue;
        }
        EXPECT_TRUE(seams.messages.isEmpty());
        EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
        // Expected numbers go from text to float to double, with the subtraction in double: 10 to
        // 10.1 gives a width of about 0.1000004, and comparing with the typed 0.1 would fail.
        const float west = float(std::atof(t.west)), east = float(std::atof(t.east));
        const float south = float(std::atof(t.south)), north = float(std::atof(t.north));
        EXPECT_EQ(area.x(), double(west));
        EXPECT_EQ(area.y(), double(north));
        EXPECT_EQ(area.width(), double(east) - double(west));
        EXPECT_EQ(area.height(), double(south) - double(north));
    }
}

// OK without edits gives back the range shown, to the edits' decimals; Cancel keeps it whole.
TEST(ZoomToAreaDialog, UntouchedOkAndCancel) {
    start_dialog_app();
    QRectF area(100.123456, 45.5, 20, -25.5);
    {
        zoomToAreaDialog dialog(&area, nullptr);
        dialog.show();
        dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    }
    // QRectF compares with a tiny relative tolerance; had Cancel written back the rounded
    // 100.1235, the difference of 0.000044 would still show here.
    EXPECT_EQ(area, QRectF(100.123456, 45.5, 20, -25.5));
    zoomToAreaDialog dialog(&area, nullptr);
    dialog.show();
    dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    // Four decimals turn 100.123456 into 100.1235 and the east edge 120.123456 into 120.1235. The
    // tolerances leave room for float, whose step near 100 is about 0.0000076; 45.5 and 20 are
    // exact in float.
    EXPECT_NEAR(area.x(), 100.1235, 1e-5);
    EXPECT_NEAR(area.x() + area.width(), 120.1235, 1e-4);
    EXPECT_DOUBLE_EQ(area.y(), 45.5);
    EXPECT_DOUBLE_EQ(area.y() + area.height(), 20);
}

}  // namespace
