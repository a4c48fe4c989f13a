#pragma once
// The data-source menus: a tree of extra menus read from "micapsDataMenu.txt" in the resource
// directory (GBK text), whose entries open data files shipped with the program.
//
// A line is "title level unused [path]"; blank lines and "#" lines are skipped; a line holding
// "---" is a separator, one of level 1 or more with a path an entry, any other a menu (level 0
// on the menu bar, level L a submenu of the last menu made at level L - 1). Lines that break
// the rules are skipped, each with one message naming its line number.
#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QObject;

struct tagDataMenuItem {
    enum Kind { Menu, Entry, Separator } kind;
    int parent;       // index of the menu item holding it; -1: the menu bar
    QString title;    // decoded from GBK
    QByteArray path;  // entries: the path as written
};

const int kMaxDataMenus = 512;
const int kMaxDataMenuEntries = 2048;

// The items of a menu file's text, in file order; one message per skipped line.
std::vector<tagDataMenuItem> parse_data_menus(const QByteArray& text,
                                              std::vector<std::string>& messages);

// The menus and entry actions made on a menu bar, for the owner to delete on the next rebuild.
struct tagDataMenus {
    std::vector<QMenu*> menus;
    std::vector<QAction*> actions;
    void clear();  // deletes them
};

// Adds the items' menus to the bar after the menus already there; each entry action is parented
// to `owner`, holds its path as data and calls `slot` of `owner` when triggered.
void build_data_menus(const std::vector<tagDataMenuItem>& items, QMenuBar* bar, QObject* owner,
                      const char* slot, tagDataMenus& made);

// Reads the menu file from the resources into `items`; false (with the lookup's message, or
// "Fail to open file micapsDataMenu.txt.") when it is missing or unreadable.
bool read_data_menu_file(std::vector<tagDataMenuItem>& items);

// The shipped file an entry's path names: for ".../zht<folder>/<file>" the file looked up in the
// resource subfolder "zht<folder>"; empty when the path names none or is longer than 259 bytes
// (with a line saying why).
std::string data_menu_file(const QByteArray& path);
