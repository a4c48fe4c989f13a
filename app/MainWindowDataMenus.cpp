// The main window's data-source menus (Option > Show Data Menu and the entries' slot).
#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <vector>

#include "app/MainWindow.h"
#include "app/dataSourceMenus.h"

void MainWindow::createDataSourceMenus() {
    std::vector<tagDataMenuItem> items;
    if (!read_data_menu_file(items)) return;
    build_data_menus(items, menuBar(), this, SLOT(dataSourceCallbackDispatcher()), data_menus_);
}

// The fixed menus stay as they are (their tool-bar buttons hold them); only the data menus
// are made again from the file, after the fixed ones.
void MainWindow::optionShowDataMenu() {
    show_data_menus_ = !show_data_menus_;
    data_menus_.clear();
    if (show_data_menus_) createDataSourceMenus();
    actions_["Show Data Menu"]->setChecked(show_data_menus_);
}

void MainWindow::dataSourceCallbackDispatcher() {
    auto* entry = qobject_cast<QAction*>(sender());
    if (!entry) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::string file = data_menu_file(entry->data().toByteArray());
    QApplication::restoreOverrideCursor();
    if (file.empty()) return;
    const QString path = QString::fromLocal8Bit(file.c_str());
    if (data_menu_open) data_menu_open(path);
    else openFile(path);
}
