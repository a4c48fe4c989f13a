// Numbers in the dialogs under a German user's locale (decimal comma), started as main starts.
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest/QTest>

#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "dialog_app.h"
#include "dialogs/layers2d/contourDialog.h"

namespace {

// Run by the test below in a child process under LC_ALL=de_DE.UTF-8.
TEST(DISABLED_GermanLocaleChild, PointsShowAndReadBack) {
    // The recorder must exist before the dialog opens, since a message raised by OK is collected
    // in seams.messages and checked at the end.
    start_dialog_app();
    SeamRecorder seams;  // a refused number must not wait for a person
    // A null second argument queries the category without changing it. A child that fell back to
    // the C locale would show points anyway, so it is stopped here.
    ASSERT_NE(std::string(setlocale(LC_MONETARY, nullptr)).find("de_DE"), std::string::npos)
        << "the child does not run under the German locale";
    isoline_analysis_param ia;
    ia.by_range = true;
    ia.level_begin = 0.5;
    ia.level_step = 0.5;
    ia.level_end = 2.5;
    tagGraphicContourParam p = {1, 0, 0, 2, 0, 0, false, false, false, true};
    contourDialog dialog(nullptr, &ia, &p, nullptr);
    dialog.show();
    QLineEdit* start = dialog.findChild<QLineEdit*>("lineEdit_isolineStart");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->text(), QString("0.5"));
    start->clear();
    // Sent as key events, as from a keyboard; the Tab then takes the focus away, which finishes
    // the edit.
    QTest::keyClicks(start, "0.25");
    QTest::keyClick(start, Qt::Key_Tab);
    dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    EXPECT_TRUE(seams.messages.isEmpty()) << seams.messages.join("; ").toStdString();
    // A comma-locale read of "0.25" would stop at the point and give 0. The step, which nobody
    // typed, must still be 0.5 after OK.
    EXPECT_EQ(ia.level_begin, 0.25);
    EXPECT_EQ(ia.level_step, 0.5);
}

TEST(NumericLocale, GermanUserSeesAndTypesPoints) {
    const QString locales = QString::fromStdString(testing::TempDir()) + "/locales";
    QDir().mkpath(locales);
    QProcess make;
    make.start("localedef", {"-i", "de_DE", "-f", "UTF-8", locales + "/de_DE.UTF-8"});
    ASSERT_TRUE(make.waitForFinished(120000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "de_DE.UTF-8");
    // glibc looks in LOCPATH for a directory named after the locale, so this is the parent of
    // de_DE.UTF-8.
    env.insert("LOCPATH", locales);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // After the fork this path still names the test binary, so the child runs this same program.
    child.start("/proc/self/exe",
                {"--gtest_also_run_disabled_tests", "--gtest_filter=DISABLED_GermanLocaleChild.*"});
    ASSERT_TRUE(child.waitForFinished(120000));
    const std::string out = child.readAll().toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out;
    // An exit code of 0 could also mean that the filter matched nothing; this line proves that one
    // test ran.
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

}  // namespace
