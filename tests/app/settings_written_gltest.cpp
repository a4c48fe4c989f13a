// The settings file in the running program: read once at start (each refusal printed once),
// and written when Preferences, Projection and Map or Page Layout is confirmed, so a crash
// later keeps what was set there.
#include "support/gltest_context.h"
#include "support/window_test_kit.h"
#include "mgral/mgral.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "app/appGlobals.h"
#include "app/settingsFile.h"
#include "graphics/mGraphicComponent.h"

namespace {

std::vector<std::string> lines_of(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The blank after the key keeps a longer key with the same beginning from matching. A missing key
// or file gives an empty string, so the caller's comparison fails.
std::string line_with(const std::string& path, const std::string& key) {
    for (const std::string& l : lines_of(path))
        if (l.rfind(key + " ", 0) == 0) return l;
    return std::string();
}

int count_of(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Presses OK on the first modal dialog after `act` changed its form.
void confirm_dialog(QAction* action, const std::function<void(QWidget*)>& act) {
    // Set up before the trigger, because the modal dialog holds up trigger() until it is closed.
    // The callback refers to `act` by reference, so the timer is deleted before this function
    // returns.
    QTimer* timer = when_modal([&](QWidget* modal) {
        act(modal);
        QDialogButtonBox* box = modal->findChild<QDialogButtonBox*>();
        ASSERT_NE(box, nullptr);
        box->button(QDialogButtonBox::Ok)->click();
    });
    action->trigger();
    delete timer;
}

// One window serves the whole suite, but the settings file is removed before each test, so
// whatever a test finds there was written during that test.
class SettingsWritten : public MainWindowSuite {
  protected:
    static void SetUpTestSuite() { open_window(1000, 700); }
    static void TearDownTestSuite() { close_window(); }
    void SetUp() override { std::remove(settings_file_path()); }
};

}  // namespace

TEST_F(SettingsWritten, ConfirmedPreferencesAreInTheFileAtOnce) {
    const std::string path = settings_file_path();
    const bool was = mGraphicComponent::apply_dynamic_content;
    confirm_dialog(window->action("Preferences"), [&](QWidget* modal) {
        // Setting the opposite of the present value makes sure the form really changes, whatever
        // the flag was at the start.
        modal->findChild<QCheckBox*>("checkBox_applyDynamicContent")->setChecked(!was);
        // Index 3 is saved as period 4: the list counts from 0, the setting from 1.
        modal->findChild<QComboBox*>("comboBox_animationPeriod")->setCurrentIndex(3);
    });
    EXPECT_EQ(line_with(path, "ApplyDynamicContent"),
              std::string("ApplyDynamicContent ") + (was ? "0" : "1"));
    EXPECT_EQ(line_with(path, "AnimationPeriod"), "AnimationPeriod 4");
    // Both settings are globals that outlive the dialog, so they are put back by hand for the
    // tests that follow.
    mGraphicComponent::apply_dynamic_content = was;
    gAppPreferences.AnimationPeriod = 2;

    // Cancelled: nothing is written.
    std::remove(path.c_str());
    QTimer* timer = when_modal([](QWidget* modal) {
        modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    window->action("Preferences")->trigger();
    delete timer;
    EXPECT_FALSE(QFile::exists(QString::fromLocal8Bit(path.c_str())));
}

TEST_F(SettingsWritten, ConfirmedMapSettingsAndLayoutAreInTheFileAtOnce) {
    const std::string path = settings_file_path();
    confirm_dialog(window->action("Projection and Map"), [](QWidget* modal) {
        modal->findChild<QCheckBox*>("checkBox_showGrid")->setChecked(false);
    });
    EXPECT_EQ(line_with(path, "ShowLonLatGrid"), "ShowLonLatGrid 0");
    EXPECT_EQ(line_with(path, "TitleLayerIndex"), "TitleLayerIndex -1")
        << "the layers are this run's";
    // Clears away the first dialog's save, so the count below can only come from Page Layout.
    std::remove(path.c_str());
    // The form is left as it is: OK alone must write the complete file.
    confirm_dialog(window->action("Page Layout"), [](QWidget*) {});
    EXPECT_EQ(lines_of(path).size(), 82u);
}

// A settings file with a refused head value, and one with a line that cannot be read: each
// line is printed once at start, not once for each of the canvas's two passes.
TEST(SettingsReadAtStart, EachRefusalIsPrintedOnce) {
    // Does without the fixture, because each case needs a new window that goes through startup
    // with its own file.
    start_app();
    const std::string path = settings_file_path();
    ASSERT_TRUE(save_app_data(path.c_str()));
    const std::vector<std::string> good = lines_of(path);
    ASSERT_EQ(good.size(), 82u);
    struct Case {
        size_t line;
        const char* text;
        const char* message;
    } cases[] = {{0, "RenderToolkit 0", "RenderToolkit 0"}, {2, "ProjectionType x", "line 3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> lines = good;
        lines[c.line] = c.text;
        {
            // The inner block closes the stream, so the text is written out before the window
            // reads it.
            std::ofstream out(path);
            for (const std::string& l : lines) out << l << '\n';
        }
        // Capture starts before the window is built and ends after a frame is drawn, so a message
        // repeated at any stage between is counted.
        testing::internal::CaptureStderr();
        MainWindow* window = new MainWindow;
        show_main_window(window, 800, 600);
        // Forces the canvas to render now instead of waiting for a paint event.
        window->canvas()->grabFrameBuffer();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(count_of(err, c.message), 1) << err;
        delete window;
    }
    // The last case leaves an unreadable line in the file, which would otherwise meet the next
    // window that starts.
    std::remove(path.c_str());
}
