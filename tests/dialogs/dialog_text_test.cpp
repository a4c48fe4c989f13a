// Numbers and data texts between records and controls.
#include <QLineEdit>

#include <gtest/gtest.h>

#include "dialog_app.h"
#include "dialogs/dialogText.h"

namespace {

// A number is shown only as exactly as its tolerance asks: 70.12345678 within 1e-6 becomes
// 70.123457, and 20000 becomes the shorter 2e4.
TEST(DialogText, NumbersShowWithTheirToleranceAndReadByTheCRules) {
    start_dialog_app();
    struct Case {
        double value, tolerance;
        const char* text;
    } shown[] = {{70, 1e-6, "70"},
                 {0.5, 1e-6, "0.5"},
                 {70.12345678, 1e-6, "70.123457"},
                 {20000, 1e-6, "2e4"},
                 {double(0.1f), 1e-9, "0.100000001"},
                 {0, 1e-6, "0"}};
    QLineEdit edit;
    for (const Case& c : shown) {
        show_number(&edit, c.value, c.tolerance);
        EXPECT_EQ(edit.text(), QString(c.text)) << c.value;
    }
    // Reading takes the leading number and ignores the rest; no number gives 0. The integer
    // reading stops at the e, so -1e2 is -100 as a number but -1 as an integer.
    struct Read {
        const char* text;
        double number;
        int integer;
    } read[] = {{"2.5", 2.5, 2}, {" 3x", 3, 3}, {"abc", 0, 0}, {"", 0, 0}, {"-1e2", -100, -1}};
    for (const Read& r : read) {
        edit.setText(r.text);
        EXPECT_EQ(read_number(&edit), r.number) << r.text;
        EXPECT_EQ(read_int(&edit), r.integer) << r.text;
    }
}

TEST(DialogText, DataTextsAreUtf8ElseGbk) {
    start_dialog_app();
    EXPECT_EQ(decode_data_text("\xe5\x8c\x97\xe4\xba\xac"), QString::fromUtf8("北京"));  // UTF-8
    // The byte b1 cannot begin a UTF-8 character, so this text fails as UTF-8 and is read as GBK.
    EXPECT_EQ(decode_data_text("\xb1\xb1\xbe\xa9"), QString::fromUtf8("北京"));          // GBK
    EXPECT_EQ(decode_data_text("850hPa"), QString("850hPa"));
    EXPECT_EQ(decode_data_text(nullptr), QString());
    EXPECT_EQ(file_name_bytes(QString::fromUtf8("/tmp/北京.000")),
              QByteArray("/tmp/\xe5\x8c\x97\xe4\xba\xac.000"));
}

}  // namespace
