// The main window's commands: charts, undo, option dialogs, dimensions, navigation and
// animation, full screen, help pages and the timers' work.
#include "mgral/mgral.h"

#include "app/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QStatusBar>
#include <QStringList>
#include <QTimer>
#include <QToolBar>

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "app/GLWidget.h"
#include "app/appGlobals.h"
#include "app/chartFiles.h"
#include "app/frameRate.h"
#include "app/hostsFile.h"
#include "app/GraphlayerDialog.h"
#include "app/modelNavigation.h"
#include "app/openMessages.h"
#include "app/optionDialogs.h"
#include "app/performanceManager.h"
#include "app/windowSeams.h"
#include "app/mgui2/commandManager.h"
#include "app/mgui2/mCommand.h"
#include "app/mgui2/mguiNavigateView.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicLayer.h"
#include "graphics/mGraphicComponent.h"
#include "layers/chart/mGraphicSynopticChart.h"
#include "map/mGraphicMap.h"
#include "util/BenchmarkTimer.h"
#include "util/mResource.h"

// ---- charts

void MainWindow::fileNew() {
    cmnd_man.addCommand(new mNewGraphicsCommand(&gl_man));
    follow_edit_filename();
    enableToolbarButtons();
    if (layer_list_) layer_list_->updateGraphicsLayers();
    log_session();
    autosave_timer_->start();
    updateWindow();
}

// The chart being edited is the drawing layer: a chart read from a file is named by it, a new
// chart has no name yet.
void MainWindow::follow_edit_filename() {
    mGraphicLayer* chart = gl_man.get_drawing_graphics();
    const std::string name = chart ? chart->layer_name : std::string();
    if (name.size() < sizeof editFilename)
        std::snprintf(editFilename, sizeof editFilename, "%s", name.c_str());
    else editFilename[0] = '\0';  // too long to keep: Save asks for a name
}

QString MainWindow::ask_chart_path(const char* title) {
    return window_seams().save_file_name(this, tr(title), "./", tr("MICAPS charts (*)"), QString());
}

void MainWindow::fileSave() {
    if (!gl_man.get_drawing_graphics()) {
        window_seams().message(this, tr("Save"), tr("Please select a synoptic chart to edit"));
        return;
    }
    follow_edit_filename();
    const QString path =
        editFilename[0] ? QFile::decodeName(editFilename) : ask_chart_path("Save File");
    if (!path.isEmpty()) save_chart(path);
}

void MainWindow::fileSaveAs() {
    if (!gl_man.get_drawing_graphics()) {
        window_seams().message(this, tr("Save As"), tr("Please select a synoptic chart to edit"));
        return;
    }
    const QString path = ask_chart_path("Save File");
    if (!path.isEmpty()) save_chart(path);
}

// A failed save says so; the chart keeps its name and stays unsaved.
bool MainWindow::save_chart(const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok =
        bytes.size() < int(sizeof editFilename) && save_as_micaps_file(bytes.constData());
    QApplication::restoreOverrideCursor();
    if (!ok) {
        window_seams().message(
            this, tr("Save"),
            tr("The chart could not be saved to %1. It is not saved yet.").arg(path));
        return false;
    }
    follow_edit_filename();
    if (layer_list_) layer_list_->updateGraphicsLayers();
    log_session();
    showStatusMessage(tr("Saved %1").arg(QFileInfo(path).fileName()), path);
    return true;
}

// Asks before quitting while a chart has edits not saved to a file, or was never saved.
void MainWindow::closeEvent(QCloseEvent* event) {
    bool unsaved = false;
    for (mGraphicLayer* layer : gl_man.get_all_drawn_graphics()) {
        auto* chart = dynamic_cast<mGraphicSynopticChart*>(layer);
        if (chart && (chart->is_unsaved() || chart->layer_name.empty())) unsaved = true;
    }
    const bool quit =
        !unsaved ||
        window_seams().ask_yes_no(
            this, tr("Save your work"),
            tr("Some edited synoptic charts are not saved, are you sure to quit?"), true, false);
    if (quit) event->accept();
    else event->ignore();
}

// ---- undo

void MainWindow::editUndo() {
    cmnd_man.undoCommand();
    enableToolbarButtons();
    updateWindow();
}

void MainWindow::editRedo() {
    cmnd_man.redoCommand();
    enableToolbarButtons();
    updateWindow();
}

void MainWindow::enableToolbarButtons() {
    if (QAction* undo = action("Undo")) undo->setEnabled(cmnd_man.canUndo());
    if (QAction* redo = action("Redo")) redo->setEnabled(cmnd_man.canRedo());
    enableCrossSectionCommand();
}

void MainWindow::afterDrawingTool() {
    enableToolbarButtons();
    if (layer_list_) layer_list_->updateGraphicsLayers();
    section_line_finished();
}

void MainWindow::showDrawingRefusal(const QString& reason) {
    statusBar()->showMessage(reason, 8000);
}

// ---- option dialogs

// The frame-rate timer runs while the frame-rate preference is on; the meter starts afresh
// when it is turned on.
void MainWindow::optionPreferences() {
    run_option_dialog(option_dialogs().preferences, "Preferences", this);
    if (gAppPreferences.show_fps && !benchmark_timer_->isActive()) {
        gBenchmarkTimer.Reset();
        reset_frame_rate_meter();
        gFPS = 0;
        benchmark_timer_->start();
    } else if (!gAppPreferences.show_fps) {
        benchmark_timer_->stop();
    }
    updateWindow();
}

void MainWindow::optionMapproj() {
    run_option_dialog(option_dialogs().map_projection, "Projection and Map", this);
}
void MainWindow::optionLayout() {
    run_option_dialog(option_dialogs().page_layout, "Page Layout", this);
}

void MainWindow::viewZoomToArea() {
    run_option_dialog(option_dialogs().zoom_area, "Zoom to Area", this);
}

void MainWindow::toolsSynopticscaleToolbox() {
    if (toolbox_ && toolbox_->isHidden()) toolbox_->show();
}

// ---- dimensions

void MainWindow::check_dimension_marks(int dimension) {
    actions_["2D Plane"]->setChecked(dimension == 0);
    actions_["3D Cube"]->setChecked(dimension == 1);
    actions_["3D Sphere"]->setChecked(dimension == 2);
}

void MainWindow::onDimensionChanged(int dimension) {
    if (canvas_) canvas_->stopViewAnimation();
    // The place under the window's centre stays there, at about its size.
    if (canvas_ && canvas_->initialised() && dimension != gViewDimension)
        canvas_->ChangeRotationScaleTranslationBetweenDimension(gViewDimension, dimension);
    gViewDimension = dimension;
    check_dimension_marks(dimension);
    if (!canvas_) return;
    canvas_->makeCurrent();
    mgral::setDimension(dimension);
    gl_man.set_graphics_dimension(GRAPHICS_DIMENSION(dimension));
    if (map_graph) map_graph->OnDimensionChanged();
    gl_man.OnDimensionChanged();
    mgral::setupProjectionViewport(canvas_->width(), canvas_->height());
    // The box or the globe in front of the camera, not behind or around it.
    if (dimension != 0 && map_graph) {
        float scale[3] = {viewer3d.scale, viewer3d.scale, viewer3d.scale};
        viewer3d.scale = mgral::moveCameraInFrontOfObject(
            map_graph->getHitTestObject(), viewer3d.quaternion, scale, viewer3d.translation);
    }
    if (dimension != 0) {
        mGraphicComponent::scale = viewer3d.scale;
        mGraphicComponent::offsetx = viewer3d.translation[0];
        mGraphicComponent::offsety = viewer3d.translation[1];
        mGraphicComponent::offsetz = viewer3d.translation[2];
        for (int i = 0; i < 4; ++i) mGraphicComponent::quaterion[i] = viewer3d.quaternion[i];
    } else {
        mGraphicComponent::scale = viewer.scale;
        mGraphicComponent::offsetx = viewer.offset_x;
        mGraphicComponent::offsety = viewer.offset_y;
        mGraphicComponent::offsetz = 0;
    }
    updateWindow();
}

// ---- time and level

// Every step hands the soundings window the diagram now current, or none.
void MainWindow::after_navigation() {
    show_current_file();
    updateWindow();
    if (layer_list_) layer_list_->updateGraphicsLayers();
    tlogpFileOpen();
    follow_model_in_sections();
    log_session();
}

void MainWindow::show_current_file() {
    const mGraphicLayer* layer = gl_man.get_current_graphics();
    if (!layer || layer->filename().empty()) return;
    const QString path = QString::fromLocal8Bit(layer->filename().c_str());
    const QString description = QString::fromStdString(description_as_utf8(layer->name().c_str()));
    const QString name = QFileInfo(path).fileName();
    showStatusMessage(description.isEmpty() || description == path
                          ? tr("Showing %1").arg(name)
                          : tr("Showing %1: %2").arg(name, description),
                      path);
}

void MainWindow::viewGotoPrev() { step_time(false); }
void MainWindow::viewGotoNext() { step_time(true); }

void MainWindow::step_time(bool forward) {
    if (navigate_in_time(forward)) {
        after_navigation();
        return;
    }
    showStatusMessage(tr("Select a layer in the layer manager to step it in time"), QString());
}

void MainWindow::viewGotoDown() { step_level(false); }
void MainWindow::viewGotoUp() { step_level(true); }

// The status bar names the field shown now, or says that no layer had a level further.
void MainWindow::step_level(bool up) {
    const std::string shown = navigate_in_level(up);
    after_navigation();
    if (!shown.empty())
        showStatusMessage(
            tr("%1: %2").arg(up ? tr("Higher level") : tr("Lower level"),
                             QString::fromStdString(description_as_utf8(shown.c_str()))),
            QString());
    else
        showStatusMessage(up ? tr("No higher level: the selected layers stay as they are")
                             : tr("No lower level: the selected layers stay as they are"),
                          QString());
}

void MainWindow::viewAnimate() {
    animation_running_ = !animation_running_;
    QAction* animate = actions_["Animation"];
    if (animation_running_) {
        animation_timer_->setInterval(gAppPreferences.AnimationPeriod * 1000);
        animation_timer_->start();
        animate->setIcon(QIcon(":images/stock-media-stop.png"));
        animate->setToolTip(tr("Stop animation"));
    } else {
        animation_timer_->stop();
        animate->setIcon(QIcon(":images/stock-media-play.png"));
        animate->setToolTip(tr("Start animation"));
    }
}

void MainWindow::doGraphicsAnimation() {
    navigate_in_time(true, true);  // a chart with unsaved edits is skipped, not asked about
    // The animation runs unattended for hours: whatever changed the working directory meanwhile,
    // each tick is back in the start directory, where the relative paths of the program lie.
    if (szAppWorkingDir[0] && chdir(szAppWorkingDir) != 0) std::perror(szAppWorkingDir);
    updateWindow();
    if (layer_list_) layer_list_->updateGraphicsLayers();
    tlogpFileOpen();
}

// ---- particles

void MainWindow::toggleParticleAnimationTimer() {
    if (gl_man.get_number_particle_layers() != 0) {
        particle_clock_ = 0;
        particle_timer_->start();
    } else {
        particle_timer_->stop();
    }
}

void MainWindow::doParticlesAnimation() {
    particle_clock_ += particle_step_;
    if (!canvas_ || !mgral::_instance || gl_man.get_number_particle_layers() == 0) return;
    canvas_->makeCurrent();  // the particles' buffers are refilled
    mgral::particleSystemUpdate(particle_clock_, particle_step_);
    canvas_->updateGL();
}

// ---- full screen

void MainWindow::viewShowFullScreen() {
    if (isFullScreen()) leave_full_screen();
    else enter_full_screen();
}

void MainWindow::enter_full_screen() {
    showFullScreen();
    actions_["Full Screen"]->setChecked(true);
    menuBar()->hide();
    statusBar()->hide();
    for (QToolBar* bar : findChildren<QToolBar*>()) bar->hide();
    layer_list_was_visible_ = layer_list_ && layer_list_->isVisible();
    toolbox_was_visible_ = toolbox_ && toolbox_->isVisible();
    if (layer_list_was_visible_) layer_list_->hide();
    if (toolbox_was_visible_) toolbox_->hide();
}

// The command and Escape both come here.
void MainWindow::leave_full_screen() {
    showNormal();
    actions_["Full Screen"]->setChecked(false);
    menuBar()->show();
    statusBar()->show();
    for (QToolBar* bar : findChildren<QToolBar*>()) bar->show();
    if (layer_list_was_visible_ && layer_list_) layer_list_->show();
    if (toolbox_was_visible_ && toolbox_) toolbox_->show();
    layer_list_was_visible_ = toolbox_was_visible_ = false;
}

// ---- help

const char* MainWindow::user_guide_for_region(int region) {
    return region == 156 ? "tvuserguide_cn.html" : "tvuserguide.html";
}

void MainWindow::helpContents() {
    char path[260];
    const int region =
        window_seams().region ? window_seams().region() : GLWidget::FindGeographicRegion();
    if (!absoluteBundleResourcePath(user_guide_for_region(region), nullptr, path)) return;
    launch_page(QFile::encodeName(QString::fromLocal8Bit(path)));
}

void MainWindow::helpHomepage() { open_web_page("/software/talvix.html"); }
void MainWindow::updateViewUpdate() { open_web_page("/downloads.html"); }

// The maker's pages live on the web host of the hosts file; with none set nothing opens.
void MainWindow::open_web_page(const char* page) {
    const QString address = web_page_address(page);
    if (address.isEmpty()) {
        const QString file = QString::fromStdString(hosts_file_path());
        std::printf("No web host is set (web_host in %s): %s not opened\n",
                    file.toUtf8().constData(), page);
        std::fflush(stdout);
        showStatusMessage(tr("No web host is set: add \"web_host = ...\" to %1").arg(file), file);
        return;
    }
    launch_page(address.toUtf8());
}

// The window says so when no browser (nor xdg-open) could be started.
void MainWindow::launch_page(const QByteArray& page) {
    if (window_seams().launch(webBrowser, page)) return;
    const QString text = QString::fromLocal8Bit(page);
    showStatusMessage(tr("Cannot open %1: no web browser or xdg-open could be started").arg(text),
                      text);
}

// ---- timers

void MainWindow::doAppLogging() {
    std::printf("MainWindow::doAppLogging() is called.\n");
    std::fflush(stdout);
    log_session();
}

void MainWindow::fileAutoSave() {
    std::printf("MainWindow::fileAutoSave() is called.\n");
    std::fflush(stdout);
    autosave_synopticchart();
}

// Asks for one frame drawn at once; the canvas counts its frames while the rate is shown.
// Each tick is bound by the time of a frame, so the 0 ms timer never spins empty.
void MainWindow::doBenchmarking() {
    if (canvas_ && canvas_->isVisible()) canvas_->updateGL();
}

// Charts with unsaved edits are autosaved first (LogSession), so the session names their edits.
void MainWindow::log_session() { log_session_after_edit(); }

void MainWindow::layerShownChanged() {
    if (canvas_) canvas_->updateGL();
    log_session();
}

void MainWindow::layersChanged() {
    // Nothing is left for the autosave when the last drawn chart went.
    if (gl_man.get_all_drawn_graphics().empty() && autosave_timer_) autosave_timer_->stop();
    updateWindow();
    log_session();
    toggleParticleAnimationTimer();
}

namespace {

// "1 of 3 layers could not be restored: 24011508.snd (why)", every record left out named.
QString left_out_text(int restored, const std::vector<stored_entry_left_out>& left_out) {
    QStringList names;
    for (const stored_entry_left_out& entry : left_out) {
        const QString name = QFileInfo(QFile::decodeName(entry.name.c_str())).fileName();
        names << QString("%1 (%2)").arg(name.isEmpty() ? QString("an unnamed layer") : name,
                                        QString::fromStdString(entry.reason));
    }
    const int total = restored + int(left_out.size());
    const QString head =
        total == 1
            ? QString("1 of 1 layer could not be restored")
            : QString("%1 of %2 layers could not be restored").arg(int(left_out.size())).arg(total);
    return QString("%1: %2").arg(head, names.join(", "));
}

}  // namespace

// After an unclean exit: the layers of the last session, on consent. No rewrites the stale
// file at the next logging.
void MainWindow::restoreLastSession() {
    if (gBatchMode) return;
    const bool yes = window_seams().ask_yes_no(
        this, tr("Restore last session"),
        tr("The app did not quit normally, do you like to restore last session?"), false, true);
    if (!yes) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (canvas_) canvas_->makeCurrent();
    std::vector<stored_entry_left_out> left_out;
    const int restored = perf_man.RestoreSession(&left_out);
    QApplication::restoreOverrideCursor();
    if (layer_list_) layer_list_->updateGraphicsLayers();
    if (gl_man.get_drawing_graphics()) {
        follow_edit_filename();
        autosave_timer_->start();
    }
    show_restored_soundings();
    toggleParticleAnimationTimer();
    if (left_out.empty()) {
        showStatusMessage(
            restored == 1
                ? tr("1 layer of the last session restored")
                : tr("%1 layers of the last session restored").arg(restored < 0 ? 0 : restored),
            QFile::decodeName(perf_man.path()));
    } else {
        // Told before the session file is written again with only what came back.
        const QString text = left_out_text(restored < 0 ? 0 : restored, left_out);
        showStatusMessage(text, QFile::decodeName(perf_man.path()));
        window_seams().message(this, tr("Restore last session"), text);
    }
    log_session();
    updateWindow();
}
