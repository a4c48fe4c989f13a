/*
 * Turns a GBK text file into menus on a menu bar and resolves an entry's path to a shipped file.
 * The text is first parsed into a flat list where each item names its parent by index; a parent
 * comes before its children, so one forward pass can build the menus. The widgets made are
 * recorded in tagDataMenus, whose clear() has to run before a rebuild, or the old menus would stay
 * on the bar beside the new ones.
 */
#include "app/dataSourceMenus.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTextCodec>
#include <cstdio>
#include <cstring>

#include "util/mResource.h"

namespace {

const char kMenuFile[] = "micapsDataMenu.txt";
const int kMaxLevel = 3;
// These limits count bytes, not characters: at two bytes for a Chinese character in GBK, a title
// holds at most 31 of them.
const int kLineBytes = 255, kTitleBytes = 63, kPathBytes = 255;

QString decode_gbk(const QByteArray& bytes) {
    QTextCodec* gbk = QTextCodec::codecForName("GBK");
    return gbk ? gbk->toUnicode(bytes) : QString::fromLatin1(bytes);
}

std::string line_message(int number, const char* why) {
    return std::string(kMenuFile) + " line " + std::to_string(number) + ": " + why +
           "; the line is skipped.";
}

}  // namespace

std::vector<tagDataMenuItem> parse_data_menus(const QByteArray& text,
                                              std::vector<std::string>& messages) {
    std::vector<tagDataMenuItem> items;
    // Holds the item index of the latest menu at each level, -1 for none. A new menu does not
    // reset the deeper levels: after A at level 0, B at level 1 and C at level 0, a level 2 line
    // still goes under B.
    int last_menu[kMaxLevel + 1] = {-1, -1, -1, -1};
    int menus = 0, entries = 0;
    const QList<QByteArray> lines = text.split('\n');
    for (int n = 0; n < lines.size(); ++n) {
        // Blank and "#" lines are counted too, so the number in a message matches the line seen in
        // an editor.
        const int number = n + 1;
        QByteArray line = lines[n];
        if (line.endsWith('\r')) line.chop(1);
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#')) continue;
        auto skip = [&](const char* why) { messages.push_back(line_message(number, why)); };
        if (line.size() > kLineBytes) {
            skip("longer than 255 bytes");
            continue;
        }
        // Runs of blanks and tabs shrink to one space first, so columns may be aligned freely, but
        // a title cannot contain a space.
        const QList<QByteArray> fields = line.simplified().split(' ');
        bool level_ok = false;
        const int level = fields.size() >= 2 ? fields[1].toInt(&level_ok) : 0;
        // The dashes count anywhere in the line, even inside a title or path, and the line still
        // needs a valid level in its second field.
        const bool separator = trimmed.contains("---");
        if (!level_ok) {
            skip("no menu level after the title");
            continue;
        }
        if (level < 0 || level > kMaxLevel) {
            skip("menu level outside 0 to 3");
            continue;
        }
        const QByteArray title = fields[0];
        const QByteArray path = fields.size() >= 4 ? fields[3] : QByteArray();
        if (!separator && title.size() > kTitleBytes) {
            skip("title longer than 63 bytes");
            continue;
        }
        if (path.size() > kPathBytes) {
            skip("path longer than 255 bytes");
            continue;
        }
        const int parent = level > 0 ? last_menu[level - 1] : -1;
        if (level > 0 && parent < 0) {
            skip("no menu of the level above it");
            continue;
        }
        if (separator) {
            if (level == 0) skip("a separator needs a menu (level 1 or more)");
            else items.push_back({tagDataMenuItem::Separator, parent, QString(), QByteArray()});
            continue;
        }
        // A level 0 line becomes a menu even when it has a path, and the path is dropped.
        if (level > 0 && !path.isEmpty()) {
            if (entries >= kMaxDataMenuEntries) {
                skip("more than 2048 entries");
                continue;
            }
            ++entries;
            items.push_back({tagDataMenuItem::Entry, parent, decode_gbk(title), path});
            continue;
        }
        if (menus >= kMaxDataMenus) {
            skip("more than 512 menus");
            continue;
        }
        ++menus;
        items.push_back({tagDataMenuItem::Menu, parent, decode_gbk(title), QByteArray()});
        last_menu[level] = int(items.size()) - 1;
    }
    return items;
}

void tagDataMenus::clear() {
    // The actions are children of the owner, not of the menus, so deleting the menus would leave
    // them behind.
    for (QAction* a : actions) delete a;
    actions.clear();
    // Submenus go with their top menu: delete the top ones only, found before any goes.
    std::vector<QMenu*> top;
    // QMenu::addMenu makes the upper menu the parent, QMenuBar::addMenu the bar, so this cast
    // tells submenus from top menus. Deleting a submenu after its top menu would free it twice.
    for (QMenu* m : menus)
        if (!qobject_cast<QMenu*>(m->parent())) top.push_back(m);
    for (QMenu* m : top) delete m;
    menus.clear();
}

void build_data_menus(const std::vector<tagDataMenuItem>& items, QMenuBar* bar, QObject* owner,
                      const char* slot, tagDataMenus& made) {
    // Runs parallel to items, so a parent index leads straight to its widget; slots of entries and
    // separators stay null.
    std::vector<QMenu*> menu_of(items.size(), nullptr);
    for (size_t i = 0; i < items.size(); ++i) {
        const tagDataMenuItem& item = items[i];
        QMenu* parent = item.parent >= 0 ? menu_of[size_t(item.parent)] : nullptr;
        switch (item.kind) {
            case tagDataMenuItem::Separator:
                if (parent) parent->addSeparator();
                break;
            case tagDataMenuItem::Entry: {
                if (!parent) break;
                auto* action = new QAction(item.title, owner);
                action->setData(item.path);
                // This is the string form of connect, so slot has to come from the SLOT() macro
                // and name a slot the owner declares.
                QObject::connect(action, SIGNAL(triggered()), owner, slot);
                parent->addAction(action);
                made.actions.push_back(action);
                break;
            }
            case tagDataMenuItem::Menu: {
                QMenu* menu = parent ? parent->addMenu(item.title) : bar->addMenu(item.title);
                menu_of[i] = menu;
                made.menus.push_back(menu);
                break;
            }
        }
    }
}

bool read_data_menu_file(std::vector<tagDataMenuItem>& items) {
    char found[260];
    if (!absoluteBundleResourcePath(kMenuFile, nullptr, found)) return false;
    QFile file(QString::fromLocal8Bit(found));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "Fail to open file micapsDataMenu.txt.\n");
        return false;
    }
    std::vector<std::string> messages;
    // The caller's items are replaced only here, so a missing or unreadable file leaves them as
    // they were.
    items = parse_data_menus(file.readAll(), messages);
    for (const std::string& m : messages) std::fprintf(stderr, "%s\n", m.c_str());
    return true;
}

std::string data_menu_file(const QByteArray& path) {
    if (path.size() > 259) {
        std::fprintf(stderr, "Data menu entry %.40s...: the path is longer than 259 bytes.\n",
                     path.constData());
        return std::string();
    }
    // For "data/zhtsfc/a.dat" zht is 5 and slash is 11, which gives the folder "zhtsfc" and the
    // name "a.dat". Folders between the two stay in the folder part, and a last slash before "zht"
    // means there is no such folder.
    const int zht = path.indexOf("zht"), slash = path.lastIndexOf('/');
    if (zht < 0 || slash < 0 || slash < zht) return std::string();
    const QByteArray name = path.mid(slash + 1), folder = path.mid(zht, slash - zht);
    if (name.isEmpty()) return std::string();
    char found[260];
    if (!absoluteBundleResourcePath(name.constData(), folder.constData(), found))
        return std::string();
    return found;
}
