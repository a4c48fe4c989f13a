// The data-source menu file: menus, entries, submenus and separators from GBK text made by
// iconv, the lines that break the rules, the look-up of shipped files and rebuilding.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/dataSourceMenus.h"

namespace {

// Menu text in these tests starts as a UTF-8 literal and passes through an iconv process and two
// temporary files into parse_data_menus. The result is a flat list in which an entry points to its
// menu by index, and build_data_menus turns that list into Qt menus. The tree functions write
// those menus back as one string, so a whole menu bar is compared at once. Tests that look up
// files in a scratch folder point TALVIX_RESOURCES at it and restore the old value at the end.
int g_argc = 1;
// QApplication keeps using argc and argv after its constructor, so they have static storage and
// outlive it.
char g_arg0[] = "talvix_test";
char* g_argv[] = {g_arg0, nullptr};

// The UTF-8 text converted to GBK by iconv.
QByteArray gbk(const std::string& utf8) {
    const std::string in = testing::TempDir() + "menu_utf8.txt",
                      out = testing::TempDir() + "menu_gbk.txt";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // iconv reads it.
    std::ofstream(in, std::ios::binary) << utf8;
    EXPECT_EQ(std::system(("iconv -f UTF-8 -t GBK '" + in + "' > '" + out + "'").c_str()), 0);
    std::ifstream file(out, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return QByteArray::fromStdString(bytes.str());
}

std::vector<tagDataMenuItem> parse(const std::string& utf8,
                                   std::vector<std::string>* messages = nullptr) {
    std::vector<std::string> m;
    std::vector<tagDataMenuItem> items = parse_data_menus(gbk(utf8), m);
    // With a list supplied, its old contents are replaced; without one, the text is expected to
    // parse with no message. The front() call runs only when the expectation fails, so never on an
    // empty list.
    if (messages) *messages = m;
    else EXPECT_TRUE(m.empty()) << m.front();
    return items;
}

// The menu bar's tree as text: "Menu[entry,entry,Sub[...],-]".
std::string tree(const QMenu* menu) {
    std::string text = menu->title().toStdString() + "[";
    bool first = true;
    for (QAction* a : menu->actions()) {
        if (!first) text += ",";
        first = false;
        // A submenu recurses, while an entry shows its title and the path bytes stored as the
        // action's data.
        if (a->isSeparator()) text += "-";
        else if (a->menu()) text += tree(a->menu());
        else text += a->text().toStdString() + "=" + a->data().toByteArray().toStdString();
    }
    return text + "]";
}

std::string tree(const QMenuBar* bar) {
    std::string text;
    // Each top-level menu is followed by a space, so expected strings end in one.
    for (QAction* a : bar->actions())
        if (a->menu()) text += tree(a->menu()) + " ";
    return text;
}

class DataSourceMenus : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Qt allows one application object per process, so one made by another suite is reused.
        if (!QApplication::instance()) new QApplication(g_argc, g_argv);
    }
};

// The number after the title is the level: 0 is a menu on the bar, 1 lies in that menu, and 2 in
// the latest level-1 submenu. 高空 has no path and so becomes a submenu. The comment, the blank line
// and the indents must give no message.
const std::string kFile =
    "# 数据菜单\n"
    "\n"
    "地面 0 0\n"
    "  高度场 1 0 samples/zhtdata/24011508.000\n"
    "温度 1 0 samples/zhtdata/24011508.t2m\n"
    "   --- 1 0\n"
    "高空 1 0\n"
    "500hPa 2 0 zhtdata/a.000\n"
    "700hPa 2 0 zhtdata/b.000\n"
    "Model 0 0\n"
    "GFS 1 0 zhtmodel/gfs.grib2\n";

TEST_F(DataSourceMenus, MenusEntriesSubmenusAndSeparatorsFromGbkText) {
    const std::vector<tagDataMenuItem> items = parse(kFile);
    QMainWindow window;
    // A menu made beforehand shows that clear() removes nothing but the data menus.
    window.menuBar()->addMenu("File");
    tagDataMenus made;
    build_data_menus(items, window.menuBar(), &window, SLOT(close()), made);
    EXPECT_EQ(tree(window.menuBar()),
              "File[] 地面[高度场=samples/zhtdata/24011508.000,温度=samples/zhtdata/24011508.t2m,-,"
              "高空[500hPa=zhtdata/a.000,700hPa=zhtdata/b.000]] Model[GFS=zhtmodel/gfs.grib2] ");
    // The submenu counts as a menu, giving 地面, 高空 and Model; the separator is not among the 2 + 2
    // + 1 actions.
    EXPECT_EQ(made.menus.size(), 3u);
    EXPECT_EQ(made.actions.size(), 5u);
    // Actions owned by the window do not die with their menu, so clear() has to delete them
    // itself.
    for (QAction* a : made.actions) EXPECT_EQ(a->parent(), &window);
    made.clear();
    EXPECT_EQ(tree(window.menuBar()), "File[] ");
}

TEST_F(DataSourceMenus, RebuildingGivesTheSameMenusAndNoMoreObjects) {
    const std::vector<tagDataMenuItem> items = parse(kFile);
    QMainWindow window;
    tagDataMenus made;
    build_data_menus(items, window.menuBar(), &window, SLOT(close()), made);
    const std::string first = tree(window.menuBar());
    // The count follows the first build, so it already includes the menu bar. No event loop runs
    // between the rounds, so objects whose deletion was merely deferred would raise it.
    const int objects = window.findChildren<QObject*>().size();
    for (int k = 0; k < 2; ++k) {
        made.clear();                                                             // off
        build_data_menus(items, window.menuBar(), &window, SLOT(close()), made);  // on
        EXPECT_EQ(tree(window.menuBar()), first);
        EXPECT_EQ(window.findChildren<QObject*>().size(), objects);
    }
}

TEST_F(DataSourceMenus, LinesBreakingTheRulesAreSkippedOneMessageEach) {
    std::vector<std::string> messages;
    const std::vector<tagDataMenuItem> items = parse(
        "Top 0 0\n"
        "Deep 5 0 zhtdata/x.000\n"  // 2: level 5
        "--- 0 0\n"                 // 3: separator on the menu bar
        "Fine 1 0 zhtdata/fine.000\n"
        "Other 0 0\n"
        "Orphan 3 0 zhtdata/o.000\n"  // 6: no level-2 menu yet
        "NoLevel\n"                   // 7
            + std::string(70, 'T') +
            " 1 0 zhtdata/t.000\n"  // 8: title of 70 bytes
            "Long 1 0 zhtdata/" +
            std::string(300, 'p') + "\n",  // 9: longer than 255 bytes
        &messages);
    // This stops the test before the loop below could index past the end.
    ASSERT_EQ(messages.size(), 6u);
    const char* lines[] = {"line 2:", "line 3:", "line 6:", "line 7:", "line 8:", "line 9:"};
    for (size_t k = 0; k < 6; ++k)
        EXPECT_NE(messages[k].find(lines[k]), std::string::npos) << messages[k];
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].title, "Fine");
    EXPECT_EQ(items[2].title, "Other");
}

TEST_F(DataSourceMenus, MenuAndEntryCountsAreBounded) {
    std::string text;
    for (int k = 0; k < 600; ++k) text += "M" + std::to_string(k) + " 0 0\n";
    text += "E 1 0 zhtdata/e.000\n";
    std::vector<std::string> messages;
    const std::vector<tagDataMenuItem> items = parse(text, &messages);
    EXPECT_EQ(messages.size(), 88u);
    EXPECT_NE(messages.front().find("line 513:"), std::string::npos) << messages.front();
    EXPECT_EQ(items.size(), 513u);  // 512 menus and the entry, in the last menu kept
    EXPECT_EQ(items.back().parent, 511);

    std::string entries = "M 0 0\n";
    for (int k = 0; k < 2050; ++k) entries += "E 1 0 zhtdata/e.000\n";
    const std::vector<tagDataMenuItem> many = parse(entries, &messages);
    // One menu and 2048 entries are kept; the remaining two entries give a message each.
    EXPECT_EQ(many.size(), 2049u);
    EXPECT_EQ(messages.size(), 2u);
}

TEST_F(DataSourceMenus, EntryPathsNameFilesInZhtResourceFolders) {
    const std::string root = testing::TempDir() + "menu_resources";
    ASSERT_EQ(std::system(("rm -rf '" + root + "' && mkdir -p '" + root +
                           "/zhtdata' && echo x > '" + root + "/zhtdata/file.000'")
                              .c_str()),
              0);
    const char* kept = std::getenv("TALVIX_RESOURCES");
    // The value is copied because setenv may invalidate the pointer from getenv, which is later
    // tested for null and no more.
    const std::string kept_value = kept ? kept : "";
    setenv("TALVIX_RESOURCES", root.c_str(), 1);
    testing::internal::CaptureStderr();
    // Folders before the "zht" folder are dropped, so both spellings reach the same file.
    EXPECT_EQ(data_menu_file("folder/zhtdata/file.000"), root + "/zhtdata/file.000");
    EXPECT_EQ(data_menu_file("zhtdata/file.000"), root + "/zhtdata/file.000");
    EXPECT_EQ(data_menu_file("folder/zhtdata/missing.000"), "");
    EXPECT_EQ(data_menu_file("folder/data/file.000"), "");  // no "zht"
    EXPECT_EQ(data_menu_file("zhtfile.000"), "");           // no "/"
    // This name has 8 + 300 = 308 bytes, and its refusal is also reported on stderr.
    EXPECT_EQ(data_menu_file(QByteArray("zhtdata/") + QByteArray(300, 'f')), "");
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("longer than 259 bytes"), std::string::npos) << messages;
    if (kept) setenv("TALVIX_RESOURCES", kept_value.c_str(), 1);
    else unsetenv("TALVIX_RESOURCES");
}

TEST_F(DataSourceMenus, ShippedMenuNamesShippedSamples) {
    testing::internal::CaptureStderr();
    std::vector<tagDataMenuItem> items;
    const bool read = read_data_menu_file(items);
    const std::string messages = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(read) << messages;
    EXPECT_EQ(messages, "");
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0].title, QString::fromUtf8("样例数据"));
    int entries = 0;
    for (const tagDataMenuItem& item : items) {
        if (item.kind != tagDataMenuItem::Entry) continue;
        ++entries;
        const std::string file = data_menu_file(item.path);
        EXPECT_FALSE(file.empty()) << item.path.toStdString();
        EXPECT_TRUE(std::ifstream(file).good()) << file;
    }
    // Without a minimum, a menu file with no entries would pass the loop unchecked.
    EXPECT_GE(entries, 2);
}

TEST_F(DataSourceMenus, UnreadableMenuFileGivesItsMessage) {
    const std::string root = testing::TempDir() + "menu_none";
    const char* kept = std::getenv("TALVIX_RESOURCES");
    const std::string kept_value = kept ? kept : "";
    ASSERT_EQ(std::system(("rm -rf '" + root + "' && mkdir -p '" + root + "'").c_str()), 0);
    setenv("TALVIX_RESOURCES", root.c_str(), 1);
    std::vector<tagDataMenuItem> items;
    // A folder of that name, found first, cannot be read as the file.
    ASSERT_EQ(std::system(("mkdir '" + root + "/micapsDataMenu.txt'").c_str()), 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(read_data_menu_file(items));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Fail to open file micapsDataMenu.txt.\n");
    EXPECT_TRUE(items.empty());
    if (kept) setenv("TALVIX_RESOURCES", kept_value.c_str(), 1);
    else unsetenv("TALVIX_RESOURCES");
}

}  // namespace
