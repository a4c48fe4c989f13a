// The running window under Xvfb: Option > Show Data Menu adds the shipped data menus, an entry
// opens its sample and draws it, switching the menus off and on keeps them and the window's
// objects as they were, and Option > Preferences opens the dialog.
#include "mgral/mgral.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <string>
#include <vector>

#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "app/appGlobals.h"
#include "app/preferenceDialog.h"
#include "graphics/graphicsLayerManager.h"
#include "support/gltest_context.h"
#include "support/window_test_kit.h"

namespace {

// Titles come back in bar order, so comparing two of these vectors checks the order of the menus
// as well as their names.
std::vector<std::string> bar_titles(QMenuBar* bar) {
    std::vector<std::string> titles;
    for (QAction* a : bar->actions()) titles.push_back(a->text().toStdString());
    return titles;
}

// Every entry action below a menu, depth first.
void entries_of(QMenu* menu, std::vector<QAction*>& out) {
    for (QAction* a : menu->actions()) {
        // A submenu's own action is not collected, only the leaves under it, and separators are
        // dropped, so the size of the list is the number of entries a user can click.
        if (a->menu()) entries_of(a->menu(), out);
        else if (!a->isSeparator()) out.push_back(a);
    }
}

// One window serves the whole suite, so each test has to leave the menus and layers as it found
// them.
class DataMenuWindow : public MainWindowSuite {
  protected:
    static void SetUpTestSuite() { open_window(1000, 700); }
    static void TearDownTestSuite() {
        // Catches layers left behind when a failed ASSERT returns from a test before its own
        // cleanup.
        gl_man.remove_all_layers();
        close_window();
    }
};

}  // namespace

TEST_F(DataMenuWindow, ShowDataMenuAddsTheShippedMenusAndAnEntryOpensItsSample) {
    QAction* toggle = window->action("Show Data Menu");
    ASSERT_TRUE(toggle->isEnabled());
    EXPECT_FALSE(toggle->isChecked());
    const std::vector<std::string> fixed = bar_titles(window->menuBar());
    // findChildren searches the whole tree, so this baseline covers objects at any depth, not just
    // the menus on the bar.
    const int objects = window->findChildren<QObject*>().size();

    toggle->trigger();
    EXPECT_TRUE(toggle->isChecked());
    const std::vector<std::string> with_data = bar_titles(window->menuBar());
    ASSERT_EQ(with_data.size(), fixed.size() + 1);
    EXPECT_EQ(QString::fromStdString(with_data.back()), QString::fromUtf8("样例数据"));
    // Each round starts with the menus on, switches them off, then on again. The loop therefore
    // ends with the data menu present, as the lookup below needs, and the second round shows that
    // nothing piles up.
    for (int k = 0; k < 2; ++k) {
        toggle->trigger();
        EXPECT_EQ(bar_titles(window->menuBar()), fixed);
        // No events are processed after the trigger, so an object merely queued with deleteLater
        // would still be counted here.
        EXPECT_EQ(window->findChildren<QObject*>().size(), objects);
        toggle->trigger();
        EXPECT_EQ(bar_titles(window->menuBar()), with_data);
    }

    QMenu* data = window->menuBar()->actions().back()->menu();
    ASSERT_NE(data, nullptr);
    std::vector<QAction*> entries;
    entries_of(data, entries);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->text(), QString::fromUtf8("500百帕高度场"));

    // Through a stub first: the full path of the sample in the resources.
    std::vector<QString> asked;
    window->data_menu_open = [&](const QString& path) {
        asked.push_back(path);
        return true;
    };
    entries[0]->trigger();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].endsWith("/zhtsamples/24011508.000")) << asked[0].toStdString();
    // No layer appeared, so the hook replaces the real opening instead of running beside it.
    EXPECT_EQ(gl_man.layer_count(), 0);

    // Then for real: the 500 hPa heights over the map.
    window->data_menu_open = nullptr;
    window->action("2D Plane")->trigger();
    // Grabbed after the switch to the 2D plane, so the change of projection is not counted as part
    // of the drawing.
    const QImage empty = window->canvas()->grabFrameBuffer();
    entries[0]->trigger();
    QApplication::processEvents();
    ASSERT_EQ(gl_man.layer_count(), 1);
    EXPECT_EQ(gl_man.get_layer_type(0), 4);
    const QImage drawn = window->canvas()->grabFrameBuffer();
    drawn.save(QString::fromStdString(gltest_output_dir() + "/data_menu_sample.png"));
    int changed = 0;
    // Each differing pixel adds one. The loop bounds come from drawn, so both grabs must have the
    // same size.
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) changed += drawn.pixel(x, y) != empty.pixel(x, y);
    // The 1000 by 700 window holds 700,000 pixels, so 2000 is about 0.3% of it.
    EXPECT_GT(changed, 2000);
    gl_man.remove_all_layers();
    // The menus are on at this point, so this trigger switches them off for the next test.
    toggle->trigger();
}

TEST_F(DataMenuWindow, PreferencesOpensTheDialog) {
    QAction* preferences = window->action("Preferences");
    ASSERT_TRUE(preferences->isEnabled());
    QString seen;
    // Queued before the trigger because the modal dialog blocks there: the timer fires inside the
    // dialog's own event loop, reads the title and rejects the dialog so that trigger() can
    // return. Without a modal widget, seen stays empty and the comparison fails.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        seen = modal->windowTitle();
        if (auto* dialog = qobject_cast<preferenceDialog*>(modal)) dialog->reject();
    });
    preferences->trigger();
    EXPECT_EQ(seen, "Preferences");
}
