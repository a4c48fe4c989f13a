// The drawing tools' text prompt, offscreen: GBK text in an 80-byte buffer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCodec>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "app/mgui2/mguiQt4Adaptor.h"
#include "app/mgui2/textEntryDialog.h"

namespace {

// QApplication keeps a reference to argc and uses argv for as long as it lives, so these are
// globals and not locals of start_app.
int g_argc = 1;
char g_arg0[] = "app_tests";
char* g_argv[] = {g_arg0, nullptr};

// A process can hold only one QApplication, so the first test to get here creates it and the later
// ones reuse it. The platform must be in the environment before the constructor runs; a value
// already set wins.
void start_app() {
    if (QApplication::instance()) return;
    if (!std::getenv("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(g_argc, g_argv);
}

QTextCodec* gbk() { return QTextCodec::codecForName("GBK"); }

// Runs the adaptor's prompt; once it is up, `act` works on its line edit and buttons.
int prompt(char* buffer, const std::function<void(QLineEdit*, QDialogButtonBox*)>& act,
           QString* shown = nullptr) {
    // Queued before the dialog exists: produce_textentry_dialog blocks until the dialog closes,
    // and its event loop runs this lambda. The captured locals are therefore still alive when it
    // runs.
    QTimer::singleShot(0, [&]() {
        textEntryDialog* dialog = qobject_cast<textEntryDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QString("Text"));
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        QLineEdit* edit = dialog->findChild<QLineEdit*>();
        QDialogButtonBox* buttons = dialog->findChild<QDialogButtonBox*>();
        ASSERT_TRUE(edit && buttons);
        // Read before `act` runs, since `act` may replace the text.
        if (shown) *shown = edit->text();
        act(edit, buttons);
    });
    mguiQt4Adaptor adaptor(nullptr);
    return adaptor.produce_textentry_dialog("Text", buffer);
}

void click(QDialogButtonBox* buttons, QDialogButtonBox::StandardButton which) {
    QTest::mouseClick(buttons->button(which), Qt::LeftButton);
}

}  // namespace

TEST(TextEntryDialog, TypingHundredCharactersStoresSeventyNine) {
    start_app();
    static char buffer[textEntryDialog::kBufferSize] = "";
    // Leaves the only zero at byte 0, so a length of 79 afterwards proves that a new terminator
    // was written in the last byte.
    memset(buffer + 1, 'x', sizeof buffer - 1);  // what lies after the zero must not matter
    // The 'b' at index 50 lies within the 79 kept characters, so lost or shifted text fails the
    // comparison too.
    const QString typed = QString(100, 'a').replace(50, 1, 'b');
    const int result = prompt(buffer, [&](QLineEdit* edit, QDialogButtonBox* buttons) {
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        click(buttons, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(strlen(buffer), 79u);
    EXPECT_EQ(QByteArray(buffer), typed.left(79).toLatin1());
}

TEST(TextEntryDialog, ChineseTextIsCutAtACharacterBoundary) {
    start_app();
    // 80 GBK bytes whose 79th is the first half of a character.
    const QString text =
        QString::fromUtf8("\u4e2d").repeated(30) + QString::fromUtf8("a\u5317\u4eac").repeated(4);
    // One of the 80 bytes is for the zero. Thirty characters take 60 bytes, three groups of 5
    // reach 75, 'a' makes 76 and the next character 78. The one after it would need bytes 79 and
    // 80, so it is dropped whole.
    const QByteArray cut =
        textEntryDialog::encode_whole_characters(text, textEntryDialog::kBufferSize);
    EXPECT_LE(cut.size(), 79);
    const QString back = gbk()->toUnicode(cut);
    EXPECT_TRUE(text.startsWith(back));
    // Half a character would not survive decoding and encoding again.
    EXPECT_EQ(gbk()->fromUnicode(back), cut) << "no broken character at the end";
    EXPECT_EQ(back.size(), 30 + 3 * 3 + 2);  // 60 + 3 * 5 bytes, 'a' and one more character
    EXPECT_EQ(cut.size(), 78);

    static char buffer[textEntryDialog::kBufferSize];
    const QByteArray beijing = gbk()->fromUnicode(QString::fromUtf8("\u5317\u4eac"));
    // The buffer holds GBK on the way in as well, so `shown` checks the decoding and the final
    // comparison the encoding.
    strcpy(buffer, beijing.constData());
    QString shown;
    const int result = prompt(
        buffer,
        [&](QLineEdit* edit, QDialogButtonBox* buttons) {
            edit->setText(text);
            click(buttons, QDialogButtonBox::Ok);
        },
        &shown);
    EXPECT_EQ(shown, QString::fromUtf8("\u5317\u4eac"))
        << "the dialog opens on the previous GBK text";
    EXPECT_EQ(result, 1);
    EXPECT_EQ(QByteArray(buffer), cut);
}

TEST(TextEntryDialog, CancelLeavesTheBufferAsItWas) {
    start_app();
    static char buffer[textEntryDialog::kBufferSize] = "front 1";
    const int result = prompt(buffer, [&](QLineEdit* edit, QDialogButtonBox* buttons) {
        // The typing changes only the line edit; the buffer is written on Ok alone.
        QTest::keyClicks(edit, "more text");
        click(buttons, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(buffer, "front 1");
}
