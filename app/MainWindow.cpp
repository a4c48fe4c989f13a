// glew.h comes before any Qt GL header (through the canvas, which includes mgral).
#include "mgral/mgral.h"

#include "app/MainWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

#include "app/CheckUpdateThread.h"
#include "app/GLWidget.h"
#include "app/appGlobals.h"
#include "app/builtDialogs.h"
#include "app/chartFiles.h"
#include "app/preferenceDialog.h"
#include "app/fileDispatch.h"
#include "app/frameRate.h"
#include "app/GraphlayerDialog.h"
#include "app/modelNavigation.h"
#include "app/openMessages.h"
#include "app/optionDialogs.h"
#include "app/windowSeams.h"
#include "app/mgui2/commandManager.h"
#include "app/mgui2/mguiNavigateView.h"
#include "app/settingsFile.h"
#include "dialogs/dialogShell.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/layoutManager.h"
#include "graphics/mGraphicComponent.h"
#include "map/mGraphicMap.h"

namespace {

// The commands the window carries out; every other action is greyed. Undo and Redo follow
// the undo list; the commands of the option dialogs follow the dialog factory.
const char* const kBuiltCommands[] = {
    "&New",
    "&Open",
    "&Save",
    "&Save As",
    "&Save As Image",
    "E&xit",
    "Default View",
    "Graph Layer Manager",
    "Browse View",
    "Image Export View",
    "Thumbnails View",
    "Copy",
    "Previous Time Instance",
    "Next Time Instance",
    "Lower Level",
    "Higher Level",
    "2D Plane",
    "3D Cube",
    "3D Sphere",
    "Animation",
    "Auto",
    "6 Hours",
    "12 Hours",
    "24 Hours",
    "Full Screen",
    "&Help Contents",
    "&Talvora Home Page",
    "&About Talvora",
    "&View Update",
    "Show Data Menu",
    "Cross Section",
};

// Compares with the untranslated action text, ampersands included, because that is the key in
// actions_. A text in neither list gives false: "Undo" and "Ensemble Forecast" both end up greyed
// by enable_built_commands.
bool is_built(const std::string& text) {
    for (const char* built : kBuiltCommands)
        if (text == built) return true;
    // Each of these is a factory that may not be filled in; an empty one converts to false and
    // greys its command. The answer therefore depends on the dialogs having been registered before
    // the actions are made.
    const tagOptionDialogs& dialogs = option_dialogs();
    if (text == "Preferences") return bool(dialogs.preferences);
    if (text == "Projection and Map") return bool(dialogs.map_projection);
    if (text == "Page Layout") return bool(dialogs.page_layout);
    if (text == "Zoom to Area") return bool(dialogs.zoom_area);
    if (text == "Synoptic-scale Toolbox") return bool(dialogs.toolbox);
    return false;
}

}  // namespace

// The icons live in the static app library: their resource must be registered by hand.
static void init_icon_resources() { Q_INIT_RESOURCE(images); }

// The order of the steps matters. The canvas, the layer manager and the dialog factories come
// before createActions, which hands shortcuts to the manager and asks the factories what to
// enable. createMenus needs the actions, and createToolBars needs the three submenus that
// createMenus stores. The hooks and timers come last, once the settings are loaded.
MainWindow::MainWindow() : QMainWindow(nullptr) {
    init_icon_resources();
    QGLFormat format;
    // The format has to be complete before the canvas is constructed, since its GL context is
    // requested from it. In a core profile the old fixed-function calls are not available to
    // drawing code.
    format.setVersion(3, 2);
    format.setProfile(QGLFormat::CoreProfile);
    format.setSampleBuffers(false);  // the toolkit draws every frame multisampled itself
    format.setDepth(true);
    format.setStencil(true);
    format.setStencilBufferSize(8);
    canvas_ = new GLWidget(format, this);
    setCentralWidget(canvas_);
    // These SIGNAL/SLOT connections are matched by text at run time, so a renamed or mistyped slot
    // still compiles and shows only as a warning when the window is made.
    connect(canvas_, SIGNAL(drawingToolUsed()), this, SLOT(afterDrawingTool()));
    connect(canvas_, SIGNAL(drawingToolRefused(QString)), this, SLOT(showDrawingRefusal(QString)));
    // Without this Qt delivers neither dragEnterEvent nor dropEvent to the window.
    setAcceptDrops(true);
    // Lets the window take the keyboard focus by tab, click or wheel, which is what brings key
    // presses to keyPressEvent and triggers focusInEvent.
    setFocusPolicy(Qt::WheelFocus);
    layer_list_ = new GraphlayerDialog(this, this);
    // The colour bars keep clear of the layer manager: the canvas follows it.
    layer_list_->installEventFilter(this);
    // Both this and install_preference_dialog run before createActions, because is_built reads the
    // factories only when enable_built_commands runs.
    register_built_dialogs();
    if (option_dialogs().toolbox) {
        // Made once and kept hidden. The factory may be missing or return null, so toolbox_ can
        // stay null and later uses test it.
        toolbox_ = option_dialogs().toolbox(this);
        if (toolbox_) toolbox_->hide();
    }
    install_preference_dialog();
    createActions();
    menuBar()->clear();
    createMenus();
    createToolBars();
    createStatusBar();
    setUILanguage();
    // A failure ends the process at once, before the hooks below that point into this window have
    // been set.
    if (!initGlobalVars()) {
        fprintf(stderr, "MainWindow::initGlobalVars(): the resource directory cannot be found\n");
        exit(-1);
    }
    // These hooks capture this window and live in objects outside it, so the destructor has to
    // empty them; a repaint asked for afterwards would otherwise call into a destroyed window.
    dialog_shell().repaint = [this] { updateWindow(); };
    dialog_shell().follow_particle_layers = [this] { toggleParticleAnimationTimer(); };
    fill_canvas_hooks(canvas_);
    // The window's own close() was connected in createActions and so runs first; the same command
    // then closes the layer manager and the toolbox, which are windows of their own.
    connect(actions_["E&xit"], SIGNAL(triggered()), layer_list_, SLOT(close()));
    if (toolbox_) connect(actions_["E&xit"], SIGNAL(triggered()), toolbox_, SLOT(close()));
    follow_leaving_layers();
    // Each finished edit command puts the edited charts into their autosave files.
    cmnd_man.on_command_done = [] { autosave_synopticchart(); };
    setWindowTitle("Talvora");
    setWindowIcon(QIcon(":/images/talvix.png"));

    // Logs every two minutes (120000 ms) from the start, unlike the timers below, which are only
    // prepared here.
    logging_timer_ = new QTimer(this);
    connect(logging_timer_, SIGNAL(timeout()), this, SLOT(doAppLogging()));
    logging_timer_->start(120000);
    // Five minutes (300000 ms). It is not started here: openFile starts it once there is a drawing
    // layer to save.
    autosave_timer_ = new QTimer(this);
    autosave_timer_->setInterval(300000);
    connect(autosave_timer_, SIGNAL(timeout()), this, SLOT(fileAutoSave()));
    animation_timer_ = new QTimer(this);
    // The preference is in seconds and the timer in milliseconds: a period of 2 gives 2000.
    animation_timer_->setInterval(gAppPreferences.AnimationPeriod * 1000);
    connect(animation_timer_, SIGNAL(timeout()), this, SLOT(doGraphicsAnimation()));
    animation_running_ = false;
    particle_step_ = 0.2f;
    particle_timer_ = new QTimer(this);
    // The step is kept in seconds, so 0.2 becomes an interval of 200 ms.
    particle_timer_->setInterval(int(particle_step_ * 1000));
    connect(particle_timer_, SIGNAL(timeout()), this, SLOT(doParticlesAnimation()));
    benchmark_timer_ = new QTimer(this);
    // An interval of zero fires each time the event loop has nothing else to do, so benchmark
    // passes follow one another without a pause while the window still handles its events.
    benchmark_timer_->setInterval(0);
    connect(benchmark_timer_, SIGNAL(timeout()), this, SLOT(doBenchmarking()));

    update_check_ = new CheckUpdateThread(this);
    // The receiver lives in the window's thread. A signal emitted from the worker's run() is
    // therefore queued and the slot runs in the GUI thread, where menus may be changed.
    connect(update_check_, SIGNAL(updateCheckFinished()), this, SLOT(updateCheckFinished()));
    if (gBatchMode) {
        // The pictures are the canvas: it takes the whole window.
        menuBar()->hide();
        statusBar()->hide();
        for (QToolBar* bar : findChildren<QToolBar*>()) bar->hide();
    } else {
        // Started last, when the menus that updateCheckFinished clears and rebuilds already exist.
        // Batch runs do not check at all.
        update_check_->start();
    }
}

// A newer version: the menu bar gets "&Update Available".
void MainWindow::updateCheckFinished() {
    update_available_ = update_check_ && update_check_->update_available();
    if (!update_available_) return;
    // Clearing the bar does not delete the actions, because the window owns them; createMenus puts
    // the same objects in again, with their shortcuts, check marks and enabled states.
    // update_available_ has to be set before that call, since createMenus reads it.
    menuBar()->clear();
    createMenus();
    // The entries referred to the bar as it was before clearing, so the list is emptied before the
    // data menus are built anew.
    data_menus_.clear();
    if (show_data_menus_) createDataSourceMenus();  // after the fixed menus again
}

MainWindow::~MainWindow() {
    // The hooks go first, so that nothing done during the teardown below can call back into a
    // half-destroyed window.
    cmnd_man.on_command_done = nullptr;
    dialog_shell().repaint = nullptr;
    dialog_shell().follow_particle_layers = nullptr;
    clear_canvas_hooks();
    // Deleted by hand although it is a child of the window, so that it goes while the canvas still
    // exists: hiding it can reach eventFilter, which updates the canvas. Qt takes it off the
    // parent's child list, so it is not deleted twice.
    delete layer_list_;
    layer_list_ = nullptr;
    close_soundings();
}

// The untranslated text is the key in actions_ and tr(text) is what the user sees, so lookups work
// in every language. A null icon or shortcut means none. The slot argument must already be wrapped
// in SLOT().
QAction* MainWindow::add_action(const char* text, const char* icon, const char* shortcut,
                                const char* slot, bool checkable, bool checked) {
    QAction* a = icon ? new QAction(QIcon(icon), tr(text), this) : new QAction(tr(text), this);
    if (shortcut) a->setShortcut(QKeySequence(shortcut));
    a->setCheckable(checkable);
    if (checkable) a->setChecked(checked);
    // Connected to triggered(), which a user's click or shortcut emits and setChecked() does not.
    // Code can therefore set check marks anywhere without running the command again.
    connect(a, SIGNAL(triggered()), this, slot);
    // Held by the window too: the shortcuts keep working while the menus and tool bars are
    // hidden (full screen).
    addAction(a);
    actions_[text] = a;
    return a;
}

QAction* MainWindow::action(const std::string& text) const {
    // Uses find, not operator[], so asking for an unknown text gives null and does not add an
    // empty entry that later loops over actions_ would dereference.
    auto found = actions_.find(text);
    return found == actions_.end() ? nullptr : found->second;
}

void MainWindow::createActions() {
    // The first check marks come from the current settings. Any layout mode other than 0 marks
    // "Image Export View", while an interval other than 0, 6, 12 or 24 marks no time step.
    const int mode = gMainWindowLayoutMan.LayoutView;
    const int step = gAppPreferences.AnimationInterval;
    add_action("&New", ":images/stock-new.png", "Ctrl+N", SLOT(fileNew()), false, false);
    add_action("&Open", ":images/stock-open.png", "Ctrl+O", SLOT(fileOpen()), false, false);
    add_action("&Save", ":images/stock-save.png", "Ctrl+S", SLOT(fileSave()), false, false);
    add_action("&Save As", nullptr, "Ctrl+A", SLOT(fileSaveAs()), false, false);
    add_action("&Save As Image", ":images/stock-export.png", nullptr, SLOT(fileExport()), false,
               false);
    add_action("E&xit", ":images/stock-quit.png", "Ctrl+Q", SLOT(close()), false, false);
    // Greyed from the start, as an empty undo list has nothing to take back.
    add_action("Undo", ":images/stock-undo.png", "Ctrl+Z", SLOT(editUndo()), false, false)
        ->setEnabled(false);
    add_action("Redo", ":images/stock-redo.png", "Ctrl+Y", SLOT(editRedo()), false, false)
        ->setEnabled(false);
    add_action("Copy", ":images/stock-copy.png", "Ctrl+C", SLOT(editCopy()), false, false);
    add_action("Preferences", ":images/stock-preferences.png", nullptr, SLOT(optionPreferences()),
               false, false);
    add_action("Projection and Map", nullptr, nullptr, SLOT(optionMapproj()), false, false);
    add_action("Page Layout", nullptr, nullptr, SLOT(optionLayout()), false, false);
    add_action("Show Data Menu", nullptr, nullptr, SLOT(optionShowDataMenu()), true, false);
    add_action("Default View", ":images/stock-home.png", nullptr, SLOT(viewHome()), false, false);
    add_action("Graph Layer Manager", ":images/stock-graphlayer.png", nullptr,
               SLOT(viewGraphslayerManager()), false, false);
    add_action("Thumbnails View", ":images/stock-thumbnails.png", nullptr, SLOT(viewThumbnails()),
               true, false);
    add_action("Browse View", nullptr, nullptr, SLOT(viewLayoutBrowse()), true, mode == 0);
    add_action("Image Export View", nullptr, nullptr, SLOT(viewLayoutImageExport()), true,
               mode != 0);
    add_action("2D Plane", nullptr, nullptr, SLOT(viewDimension2D()), true, gViewDimension == 0);
    add_action("3D Cube", nullptr, nullptr, SLOT(viewDimension3DCube()), true, gViewDimension == 1);
    add_action("3D Sphere", nullptr, nullptr, SLOT(viewDimension3DSphere()), true,
               gViewDimension == 2);
    add_action("Previous Time Instance", ":images/gtk-go-back.png", "Alt+Left",
               SLOT(viewGotoPrev()), false, false);
    add_action("Next Time Instance", ":images/gtk-go-forward.png", "Alt+Right",
               SLOT(viewGotoNext()), false, false);
    add_action("Lower Level", ":images/gtk-go-down.png", "Alt+Down", SLOT(viewGotoDown()), false,
               false);
    add_action("Higher Level", ":images/gtk-go-up.png", "Alt+Up", SLOT(viewGotoUp()), false, false);
    add_action("Animation", ":images/stock-media-play.png", nullptr, SLOT(viewAnimate()), false,
               false)
        ->setToolTip(tr("Start animation"));
    add_action("Auto", nullptr, nullptr, SLOT(viewTimeStepAuto()), true, step == 0);
    add_action("6 Hours", nullptr, nullptr, SLOT(viewTimeStep6H()), true, step == 6);
    add_action("12 Hours", nullptr, nullptr, SLOT(viewTimeStep12H()), true, step == 12);
    add_action("24 Hours", nullptr, nullptr, SLOT(viewTimeStep24H()), true, step == 24);
    add_action("Zoom to Area", ":images/icon-search.png", nullptr, SLOT(viewZoomToArea()), false,
               false);
    // Meta is the Super key on Linux, which desktops take for themselves: F11 as well.
    add_action("Full Screen", nullptr, "Ctrl+Meta+F", SLOT(viewShowFullScreen()), true, false)
        ->setShortcuts({QKeySequence("Ctrl+Meta+F"), QKeySequence(Qt::Key_F11)});
    add_action("Synoptic-scale Toolbox", ":images/stock-ws-toolbox.png", nullptr,
               SLOT(toolsSynopticscaleToolbox()), false, false);
    add_action("&Help Contents", ":images/stock-help.png", "F1", SLOT(helpContents()), false,
               false);
    add_action("&Talvora Home Page", ":images/stock-panel-internet.png", nullptr,
               SLOT(helpHomepage()), false, false);
    add_action("&About Talvora", ":images/stock-about.png", nullptr, SLOT(helpAbout()), false,
               false);
    add_action("&View Update", nullptr, nullptr, SLOT(updateViewUpdate()), false, false);
    add_action("Ensemble Forecast", nullptr, nullptr, SLOT(toolsEnsembleForecast()), false, false);
    add_action("Cross Section", nullptr, nullptr, SLOT(toolsCrossSection()), false, false);
    // The groups look their members up by text, so they are made after all the actions exist;
    // operator[] on a missing text would give a null action.
    exclusive_group({"Browse View", "Image Export View"});
    exclusive_group({"2D Plane", "3D Cube", "3D Sphere"});
    exclusive_group({"Auto", "6 Hours", "12 Hours", "24 Hours"});
    enable_built_commands();
    // The layer manager is a window of its own: the keyboard shortcuts work there too.
    if (layer_list_)
        for (auto& entry : actions_)
            if (!entry.second->shortcuts().isEmpty()) layer_list_->addAction(entry.second);
}

// Checking one action of the group unchecks the others; the checked one stays checked when
// triggered again. A value outside the group's leaves them all unchecked.
QActionGroup* MainWindow::exclusive_group(const std::initializer_list<const char*>& items) {
    // A QActionGroup is exclusive by default, which gives the one-of-many behaviour without
    // further code. The window owns the group.
    QActionGroup* group = new QActionGroup(this);
    for (const char* item : items) group->addAction(actions_[item]);
    return group;
}

void MainWindow::enable_built_commands() {
    // The loop runs before enableToolbarButtons, because is_built is false for Undo and Redo; in
    // the other order it would overwrite the states set there.
    for (auto& entry : actions_) entry.second->setEnabled(is_built(entry.first));
    enableToolbarButtons();
}

// The items must already be in actions_. The returned menu is kept by the caller when a tool-bar
// button is to open it too; its icon then also serves as the button's.
QMenu* MainWindow::submenu(QMenu* parent, const char* title, const char* icon,
                           const std::initializer_list<const char*>& items) {
    QMenu* m = parent->addMenu(tr(title));
    if (icon) m->setIcon(QIcon(icon));
    for (const char* item : items) m->addAction(actions_[item]);
    return m;
}

// Runs when the window is made and again when a newer version is found, so it must only add to a
// bar that has just been cleared.
void MainWindow::createMenus() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    for (const char* a : {"&New", "&Open", "&Save", "&Save As", "&Save As Image"})
        file->addAction(actions_[a]);
    file->addSeparator();
    file->addAction(actions_["E&xit"]);
    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    edit->addAction(actions_["Undo"]);
    edit->addAction(actions_["Redo"]);
    edit->addSeparator();
    edit->addAction(actions_["Copy"]);
    QMenu* option = menuBar()->addMenu(tr("&Option"));
    for (const char* a : {"Preferences", "Projection and Map", "Page Layout"})
        option->addAction(actions_[a]);
    option->addSeparator();
    option->addAction(actions_["Show Data Menu"]);
    QMenu* view = menuBar()->addMenu(tr("&View"));
    view->addAction(actions_["Graph Layer Manager"]);
    view->addAction(actions_["Thumbnails View"]);
    // Kept for createToolBars, which hangs the same menu on a button; the Dimension and Time
    // Interval menus are kept for the same reason.
    layout_menu_ = submenu(view, "Layout", ":images/stock_channel-green.png",
                           {"Browse View", "Image Export View"});
    dimension_menu_ = submenu(view, "Dimension", ":images/stock_3d-effects.png",
                              {"2D Plane", "3D Cube", "3D Sphere"});
    view->addSeparator();
    submenu(view, "Go To", nullptr,
            {"Previous Time Instance", "Next Time Instance", "Lower Level", "Higher Level"});
    view->addAction(actions_["Animation"]);
    time_menu_ = submenu(view, "Time Interval", ":images/stock_clock.png",
                         {"Auto", "6 Hours", "12 Hours", "24 Hours"});
    view->addSeparator();
    view->addAction(actions_["Zoom to Area"]);
    view->addAction(actions_["Full Screen"]);
    QMenu* tools = menuBar()->addMenu(tr("&Tools"));
    tools->addAction(actions_["Synoptic-scale Toolbox"]);
    tools->addAction(actions_["Cross Section"]);
    // Whether a section can be drawn depends on the layers of the moment, so the command's state
    // is worked out again just before the menu drops down.
    connect(tools, &QMenu::aboutToShow, this, [this] { enableCrossSectionCommand(); });
    QMenu* help = menuBar()->addMenu(tr("&Help"));
    for (const char* a : {"&Help Contents", "&Talvora Home Page", "&About Talvora"})
        help->addAction(actions_[a]);
    if (update_available_)
        menuBar()->addMenu(tr("&Update Available"))->addAction(actions_["&View Update"]);
}

// InstantPopup opens the menu on the first press, as the button has no action of its own. The
// button does not take ownership of the menu, and a menu without an icon would give a blank
// button.
void MainWindow::add_menu_button(QToolBar* bar, QMenu* menu) {
    QToolButton* button = new QToolButton(bar);
    button->setIcon(menu->icon());
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(button);
}

// Must follow createMenus, which sets the three menus used for the buttons. The bars share the
// menus' QAction objects, so greying or checking one shows in both places.
void MainWindow::createToolBars() {
    QToolBar* file = addToolBar(tr("&File"));
    for (const char* a : {"&New", "&Open", "&Save"}) file->addAction(actions_[a]);
    QToolBar* edit = addToolBar(tr("&Edit"));
    for (const char* a : {"Undo", "Redo", "Copy"}) edit->addAction(actions_[a]);
    QToolBar* view = addToolBar(tr("&View"));
    for (const char* a : {"Default View", "Graph Layer Manager", "Thumbnails View"})
        view->addAction(actions_[a]);
    add_menu_button(view, layout_menu_);
    add_menu_button(view, dimension_menu_);
    for (const char* a : {"Previous Time Instance", "Next Time Instance", "Lower Level",
                          "Higher Level", "Animation"})
        view->addAction(actions_[a]);
    add_menu_button(view, time_menu_);
    QToolBar* tools = addToolBar(tr("&Tools"));
    tools->addAction(actions_["Synoptic-scale Toolbox"]);
}

// The message of the last file opened stays until the next one; the pointer's position has
// a place of its own at the right.
void MainWindow::createStatusBar() {
    message_label_ = new QLabel(this);
    message_label_->setObjectName("openMessage");
    message_label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The stretch factor of 1 gives the message all the room left of the permanent widgets. As a
    // normal widget it is covered while the bar shows a temporary message.
    statusBar()->addWidget(message_label_, 1);
    // No member keeps this label; code that writes the position has to find it by its object name.
    QLabel* pointer = new QLabel(this);
    pointer->setObjectName("pointerPosition");
    statusBar()->addPermanentWidget(pointer);
}

QString MainWindow::statusMessage() const {
    // Before createStatusBar has run there is no label, and the answer is an empty string.
    return message_label_ ? message_label_->text() : QString();
}

// The file's whole path is the message's tool tip.
void MainWindow::showStatusMessage(const QString& text, const QString& path) {
    if (!message_label_) return;
    message_label_->setText(text);
    message_label_->setToolTip(path);
}

void MainWindow::setUILanguage() {
    // Compares the language only, not the country, so simplified and traditional Chinese systems
    // both turn the flag on. It is one static flag for all graphics.
    mGraphicComponent::use_chinese_charset = QLocale::system().language() == QLocale::Chinese;
}

bool MainWindow::initGlobalVars() { return init_global_settings(); }

void MainWindow::updateWindow() {
    // updateGL paints at once instead of queueing a repaint, so the new picture is there when the
    // call returns. The Cross Section command is refreshed after it, since callers come here after
    // changing layers.
    if (canvas_) canvas_->updateGL();
    enableCrossSectionCommand();
}

// Checks the file, reads it, reports the outcome in the status bar, and on success brings the
// layer tree, autosave and particle timer up to date. The result says whether the file was opened;
// the user is told by the status message, not by a box.
bool MainWindow::openFile(const QString& path, bool add) {
    // Kept in a variable of its own because the constData() pointers below are valid only as long
    // as the byte array lives.
    const QByteArray local = local_file_name(path);
    // A path ending in a slash has an empty file name: "/data/charts/" is then shown whole, while
    // "/data/charts/a.nc" is shown as "a.nc".
    const QString name = QFileInfo(path).fileName().isEmpty() ? path : QFileInfo(path).fileName();
    // Unusable files are turned away before the wait cursor is set, so this early return has no
    // cursor to restore and leaves the layers and the picture as they were.
    const std::string unusable = unopenable_reason(local.constData());
    if (!unusable.empty()) {
        fprintf(stderr, "Cannot open %s: %s\n", local.constData(), unusable.c_str());
        showStatusMessage(tr("Cannot open %1: %2").arg(name, QString::fromStdString(unusable)),
                          path);
        return false;
    }
    // Override cursors form a stack: each set needs exactly one restore, so a return added between
    // the two would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Any GL call made while the file is read needs a current context, and outside painting none
    // is guaranteed.
    if (canvas_) canvas_->makeCurrent();
    const OpenedFile opened = open_data_file(local.constData(), add);
    const bool ok = opened.ok;
    QApplication::restoreOverrideCursor();
    if (ok) {
        const QString description =
            QString::fromStdString(description_as_utf8(opened.description.c_str()));
        // Counted after the file is read, so it is the number of layers now held, not just those
        // that came from this file.
        const int layers = gl_man.layer_count();
        const QString count = layers == 1 ? tr("1 layer") : tr("%1 layers").arg(layers);
        // With no description and one layer, "a.nc" gives "a.nc: opened, 1 layer". The strings go
        // in through a single arg() call, so a percent sign followed by a digit in a file name is
        // not taken for a placeholder.
        QString text =
            tr("%1: %2, %3").arg(name, description.isEmpty() ? tr("opened") : description, count);
        if (!opened.left_out.empty()) text += "; " + QString::fromStdString(opened.left_out);
        showStatusMessage(text, path);
    } else {
        const std::string& reason = opened.reason;
        showStatusMessage(reason.empty()
                              ? tr("Cannot open %1").arg(name)
                              : tr("Cannot open %1: %2").arg(name, QString::fromStdString(reason)),
                          path);
    }
    if (ok) {
        // The tree does not watch gl_man, so it has to be rebuilt after each change of the layers.
        if (layer_list_) layer_list_->updateGraphicsLayers();
        if (gl_man.get_drawing_graphics()) {
            follow_edit_filename();
            // Starting a timer that is already running restarts it, so the next autosave comes
            // five minutes after the latest file opened.
            autosave_timer_->start();
        }
        tlogpFileOpen();
        toggleParticleAnimationTimer();
    }
    // Reached after a failed read too, but not when the file was turned away at the top.
    log_session();
    updateWindow();
    return ok;
}

void MainWindow::fileOpen() {
    const QString path = window_seams().open_file_name(
        this, tr("Open File"), QFile::decodeName(gAppPreferences.data_directory),
        tr("All Files (*);;Images (*.jpg *.png)"));
    // An empty path means the user cancelled; nothing is reported then.
    if (!path.isEmpty()) openFile(path);
}

bool MainWindow::exportImage(const QString& path, QString* why) {
    // Without a canvas the result is false and the text behind why is left as it was.
    if (!canvas_) return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool saved = canvas_->saveScreenToFile(path, why);
    QApplication::restoreOverrideCursor();
    return saved;
}

void MainWindow::fileExport() {
    const QString path =
        window_seams().save_file_name(this, tr("Export Screen Content to an Image File"), "./",
                                      tr("Images (*.jpg *.png)"), "png");
    QString why;
    // The order of the test matters: a cancelled dialog ends it before anything is written, and
    // the box appears only when writing a chosen file failed.
    if (!path.isEmpty() && !fileExport(path, &why))
        window_seams().message(this, tr("Save As Image"),
                               tr("The picture could not be written: %1").arg(why));
}

// No box here: batch exports call it too.
bool MainWindow::fileExport(const QString& path, QString* why) { return exportImage(path, why); }

// A Dimension command: nothing when the view is already in that dimension.
void MainWindow::setDimension(int dimension) {
    // The marks are set again even when the view stays as it is, so that the menu agrees with
    // gViewDimension whatever the click did to it.
    if (gViewDimension == dimension) {
        check_dimension_marks(dimension);
        return;
    }
    onDimensionChanged(dimension);
}

// Shown at the window's bottom right, on screen; nothing when it is up already.
void MainWindow::viewGraphslayerManager() {
    if (!layer_list_ || layer_list_->isVisible()) return;
    // The tree is rebuilt before it is shown, so the window does not open with the rows of an
    // earlier layer list.
    layer_list_->updateGraphicsLayers();
    layer_list_->show();
    layer_list_->raise();
    // Read after show(), because the size of the title bar and borders is not known before. With a
    // window of 1200 by 800 and a frame of 300 by 400, the manager's corner goes to (900, 400) in
    // the window, and mapToGlobal turns that into screen coordinates.
    const QRect frame = layer_list_->frameGeometry();
    layer_list_->move(mapToGlobal(QPoint(width() - frame.width(), height() - frame.height())));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    // update() only queues a repaint, so the many Move events of a drag merge into few frames. The
    // event is passed on in any case; returning true here would keep it from the layer manager.
    if (watched == layer_list_ && canvas_ &&
        (t == QEvent::Move || t == QEvent::Resize || t == QEvent::Show || t == QEvent::Hide))
        canvas_->update();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::focusInEvent(QFocusEvent* event) {
    QMainWindow::focusInEvent(event);
    // Brings an open layer manager to the front together with the main window; one the user has
    // closed stays closed.
    if (layer_list_ && layer_list_->isVisible()) {
        layer_list_->show();
        layer_list_->raise();
    }
}

// The numbers are the values of gViewDimension that createActions compares with for the first
// check marks: 0 plane, 1 cube, 2 sphere.
void MainWindow::viewDimension2D() { setDimension(0); }
void MainWindow::viewDimension3DCube() { setDimension(1); }
void MainWindow::viewDimension3DSphere() { setDimension(2); }

void MainWindow::viewHome() {
    if (canvas_) canvas_->restoreHomeView();
}

void MainWindow::viewTimeStepAuto() { set_time_step(0); }
void MainWindow::viewTimeStep6H() { set_time_step(6); }
void MainWindow::viewTimeStep12H() { set_time_step(12); }
void MainWindow::viewTimeStep24H() { set_time_step(24); }

// Stores the interval in hours, 0 standing for Auto, and sets the four marks to match. It neither
// redraws nor touches the animation timer.
void MainWindow::set_time_step(int hours) {
    gAppPreferences.AnimationInterval = hours;
    actions_["Auto"]->setChecked(hours == 0);
    actions_["6 Hours"]->setChecked(hours == 6);
    actions_["12 Hours"]->setChecked(hours == 12);
    actions_["24 Hours"]->setChecked(hours == 24);
}

void MainWindow::helpAbout() {
    QMessageBox::about(this, tr("About Talvora"),
                       tr("Talvora: a workstation for weather forecasters."));
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // Escape is taken only in full screen; otherwise it goes on to the default handling.
    if (event && event->key() == Qt::Key_Escape && isFullScreen()) {
        leave_full_screen();
        return;
    }
    // The canvas has the first say on Delete. The key counts as used only if it returns true; if
    // not, the base class gets it.
    if (event && event->key() == Qt::Key_Delete && canvas_ && canvas_->offer_delete_key()) return;
    QMainWindow::keyPressEvent(event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Accepting here is what makes Qt send the later drop, so dropEvent only sees data that
    // carries a list of addresses.
    if (event->mimeData()->hasFormat("text/uri-list")) event->acceptProposedAction();
}

// Dropped local files open in the dropped order; other addresses are skipped.
void MainWindow::dropEvent(QDropEvent* event) {
    // Each file goes through the whole of openFile, with its own repaint and message, so after
    // several files the status bar shows the outcome of the last one.
    for (const QUrl& url : event->mimeData()->urls()) {
        const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
        if (!path.isEmpty()) openFile(path);
    }
    event->acceptProposedAction();
}

// Copy puts the canvas picture on the clipboard.
void MainWindow::editCopy() {
    if (!canvas_) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    canvas_->copyScreenToClipboard();
    QApplication::restoreOverrideCursor();
}
void MainWindow::viewThumbnails() {
    // The click has already flipped the mark, so it is set again from what the canvas reports.
    // Without a canvas it ends up unchecked.
    const bool on = canvas_ && canvas_->viewThumbnails();
    actions_["Thumbnails View"]->setChecked(on);
}
void MainWindow::toolsEnsembleForecast() {}  // greyed: no ensemble window

// The page view: mode 0 browses the map over the whole window, mode 1 lays it out
// as a page with canvas frame, titles, legend and frame ticks.
void MainWindow::viewLayoutBrowse() { set_layout_view(0); }
void MainWindow::viewLayoutImageExport() { set_layout_view(1); }

void MainWindow::set_layout_view(int mode) {
    // The mode is stored before updateGL, which paints at once and would otherwise still draw the
    // former layout. Setting the marks does not emit triggered(), so the two slots above are not
    // called again.
    gMainWindowLayoutMan.LayoutView = mode;
    actions_["Browse View"]->setChecked(mode == 0);
    actions_["Image Export View"]->setChecked(mode != 0);
    if (canvas_) canvas_->updateGL();
}
