// glew.h comes before any Qt GL header (through mgral).
#include "mgral/mgral.h"

#include "sounding/SoundingWindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include "mgral/offscreenFrame.h"
#include "sounding/PhysicsEstimationTable.h"
#include "sounding/SoundingsDisplayWidget.h"
#include "sounding/TlogpOptionsWidget.h"
#include "sounding/WindDisplayWidget.h"
#include "sounding/mGraphicTlogp.h"
#include "sounding/soundingsStatusbar.h"
#include "sounding/tlogpCanvases.h"

// Builds the soundings window around one diagram and turns tool bar, list and tab events into
// changes of that diagram. Construction runs in a fixed order: actions and lists, status label,
// panes, list contents, then connections. After that a slot writes to the diagram first and then
// makes the panes read it again, since the window keeps no copy of the values. A change of diagram
// goes through setTlogpGraphics, which settles the show flag before the panes see it. Exporting
// draws the canvas that belongs to the current tab and saves the image.
QLabel* soundingsStatusbar = nullptr;

// The icons live in the static sounding library: their resource is registered by hand.
static void init_sounding_resources() { Q_INIT_RESOURCE(soundings); }

namespace {

// Default for the saveFileName seam. Cancelling gives a null string, which exportAsImage takes as
// nothing to do.
QString askSaveFileName(QWidget* parent, const QString& caption, const QString& directory,
                        const QString& filter) {
    QFileDialog dialog(parent, caption, directory, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without a suffix, such as "plot", comes back as "plot.png", so exportAsImageTo
    // can tell the format.
    dialog.setDefaultSuffix("png");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().first();
}

}  // namespace

// The seams are a function static returned by reference: assigning to a member replaces it for
// every window of the process until it is assigned again.
soundingWindowSeams& sounding_window_seams() {
    static soundingWindowSeams seams{
        askSaveFileName, [](QWidget* parent, const QString& title, const QString& text) {
            QMessageBox::warning(parent, title, text);
        }};
    return seams;
}

SoundingWindow::SoundingWindow(mGraphicTlogp* diagram, QGLWidget* mainCanvas, QWidget* parent)
    : QWidget(parent), diagram_(diagram) {
    // Comes before createToolBars, which builds its icons from resource paths.
    init_sounding_resources();
    // display_ is still null here, which counts as the first tab, so the diagram bit is set before
    // the canvases are built.
    alignDiagramBit();
    createToolBars();
    status_ = new QLabel(this);
    // The newest window takes over the global readout label; an older window keeps its own label
    // but no longer owns the global.
    soundingsStatusbar = status_;
    setupUi(mainCanvas);
    // Both lists are filled before createConnections, so selecting their initial entries runs no
    // slot and writes neither a station nor a pressure to the diagram.
    updateStationIdList();
    updateMaxOrdinateList();
    createConnections();
    refreshPanes();
}

// With two windows open the global belongs to the later one, so closing the earlier must leave it
// alone. The labels themselves are children and go with the base class.
SoundingWindow::~SoundingWindow() {
    if (soundingsStatusbar == status_) soundingsStatusbar = nullptr;
}

// The order of the entries is the order on the tool bar, and the indices used further down depend
// on it: 0 to 6 stand before the station list, 7 and 8 after it. An entry inserted in between
// shifts them.
void SoundingWindow::createToolBars() {
    struct Entry {
        const char* text;
        const char* icon;
    };
    const Entry entries[] = {{"Wind Analysis", ":/soundings/images/stock-justify-left.png"},
                             {"Physics Element Estimation", ":/images/stock-function.png"},
                             {"T-logP Display Options", ":/images/stock-ms-toolbox.png"},
                             {"Skew Abscissa", ":/soundings/images/stock_chart-toggle-vgrid.png"},
                             {"Fold Ordinate", ":/soundings/images/stock_chart-toggle-axes.png"},
                             {"Background Color", ":/soundings/images/computer.png"},
                             {"Default View", ":/images/stock-home.png"},
                             {"Save to File", ":/images/stock-save.png"},
                             {"Export as Image", ":/images/stock-export.png"}};
    for (const Entry& e : entries) actions_.append(new QAction(QIcon(e.icon), tr(e.text), this));
    // No behaviour is attached to these two yet: shown, but greyed.
    action("Default View")->setEnabled(false);
    action("Save to File")->setEnabled(false);
    // Created without a parent: the tool bar takes over both lists, and the layout in setupUi
    // takes over the tool bar.
    stationList_ = new QComboBox;
    topPressureList_ = new QComboBox;
    toolBar_ = new QToolBar;
    for (int i = 0; i < 7; ++i) toolBar_->addAction(actions_[i]);
    toolBar_->addWidget(new QLabel(tr("Station Selection")));
    toolBar_->addWidget(stationList_);
    toolBar_->addAction(actions_[7]);
    toolBar_->addAction(actions_[8]);
    toolBar_->addWidget(new QLabel(tr("Max. Ordinate(hPa)")));
    toolBar_->addWidget(topPressureList_);
}

// The displayed label is the key and must match exactly, case included. Renaming an entry in
// createToolBars means renaming it in the lookups too, which use the result without a null test.
QAction* SoundingWindow::action(const QString& text) const {
    for (QAction* a : actions_)
        if (a->text() == text) return a;
    return nullptr;
}

void SoundingWindow::setupUi(QGLWidget* mainCanvas) {
    QVBoxLayout* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar_);
    const QSizePolicy expanding(QSizePolicy::Expanding, QSizePolicy::Expanding);
    display_ = new SoundingsDisplayWidget(diagram_, mainCanvas, this);
    display_->setSizePolicy(expanding);
    display_->setMinimumSize(540, 400);
    // The options pane repaints through the display it is given, so the display has to be built
    // first.
    options_ = new TlogpOptionsWidget(diagram_, display_, this);
    options_->setSizePolicy(expanding);
    options_->setMinimumSize(140, 400);
    wind_ = new WindDisplayWidget(diagram_, this);
    wind_->setSizePolicy(expanding);
    wind_->setMinimumSize(160, 400);
    indices_ = new PhysicsEstimationTable(diagram_, this);
    indices_->setSizePolicy(expanding);
    indices_->setMinimumSize(180, 400);
    QSplitter* splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(options_);
    splitter->addWidget(display_);
    splitter->addWidget(wind_);
    splitter->addWidget(indices_);
    // Starting widths in the order the panes were added; they equal the minimum widths set above
    // and add up to 1020.
    splitter->setSizes({140, 540, 160, 180});
    QHBoxLayout* row = new QHBoxLayout;
    row->addWidget(splitter);
    layout->addLayout(row, 1);  // the panes take the height the window gives, not the status line
    layout->addWidget(status_);
    setLayout(layout);
    // The wind pane starts hidden until its tool bar action shows it.
    wind_->hide();
    setWindowTitle(tr("Soundings Analysis"));
}

// Ids are stored as decimal text, which applyCurrentStation parses back. Without a diagram the
// list stays empty and its index is -1. Once connected, clearing and filling would emit index
// changes, so setTlogpGraphics blocks them.
void SoundingWindow::updateStationIdList() {
    stationList_->clear();
    if (!diagram_) return;
    for (int id : diagram_->getStationIDs()) stationList_->addItem(QString::asprintf("%d", id));
}

void SoundingWindow::updateMaxOrdinateList() {
    for (const char* p : {"500", "400", "300", "250", "200", "100", "50", "40"})
        topPressureList_->addItem(p);
    // Counting from 0, entry 4 is "200".
    topPressureList_->setCurrentIndex(4);
}

void SoundingWindow::createConnections() {
    connect(action("T-logP Display Options"), SIGNAL(triggered()), this,
            SLOT(showTlogpOptionsWidget()));
    connect(action("Wind Analysis"), SIGNAL(triggered()), this, SLOT(showWindDisplayWidget()));
    connect(action("Physics Element Estimation"), SIGNAL(triggered()), this,
            SLOT(showPhysicsEstimationTable()));
    connect(action("Skew Abscissa"), SIGNAL(triggered()), this, SLOT(toggleSkewAbscissa()));
    connect(action("Fold Ordinate"), SIGNAL(triggered()), this, SLOT(toggleFoldOrdinate()));
    connect(action("Background Color"), SIGNAL(triggered()), this, SLOT(toggleBackgroundColor()));
    connect(stationList_, SIGNAL(currentIndexChanged(int)), this,
            SLOT(onCurrentStationChanged(int)));
    connect(action("Export as Image"), SIGNAL(triggered()), this, SLOT(exportAsImage()));
    connect(topPressureList_, SIGNAL(currentIndexChanged(int)), this,
            SLOT(onUpperPressureChanged(int)));
    connect(display_, SIGNAL(currentChanged(int)), this, SLOT(onCurrentDisplayWidgetChanged(int)));
}

void SoundingWindow::refreshPanes() {
    display_->update();
    // The qualified call picks the plain scheduled repaint of QWidget, whatever the pane itself
    // declares under that name.
    wind_->QWidget::update();
    indices_->update();
}

// Not virtual: a call through a QWidget pointer only schedules a repaint of the window and leaves
// the index table as it was.
void SoundingWindow::update() { refreshPanes(); }

void SoundingWindow::setTlogpGraphics(mGraphicTlogp* diagram) {
    // The curves chosen on the physics tab for the diagram shown stay chosen for the next one,
    // when that chose none.
    const int profiles = options_ && diagram_ ? options_->profileChoice() : 0;
    // A diagram handed over again keeps its flag. A different one inherits the profiles only when
    // it has no bit besides the diagram bit: 0x1 with profiles 0x6 becomes 0x7, while 0x9 stays
    // 0x9.
    const bool another = diagram != diagram_;
    diagram_ = diagram;
    if (another && diagram_ && profiles && !(diagram_->show_flag & ~TLOGP_SHOW_DIAGRAM))
        diagram_->setShowFlag((diagram_->show_flag & TLOGP_SHOW_DIAGRAM) | profiles);
    // The flag is settled before the panes get the diagram, because the options pane loads its
    // controls as soon as it is handed one.
    alignDiagramBit();
    options_->setTlogpGraphics(diagram);
    display_->setTlogpGraphics(diagram);
    wind_->setTlogpGraphics(diagram);
    indices_->setTlogpGraphics(diagram);
    // The list shows this diagram's stations, its current one selected when it has it.
    const bool blocked = stationList_->blockSignals(true);
    // With signals blocked, refilling and selecting do not run onCurrentStationChanged; the
    // station is applied once, at the end.
    updateStationIdList();
    if (diagram_) {
        const int at = stationList_->findText(QString::asprintf("%d", diagram_->current_station));
        // On an empty list index 0 selects nothing, and applyCurrentStation then returns early.
        stationList_->setCurrentIndex(at >= 0 ? at : 0);
    }
    stationList_->blockSignals(blocked);
    // If the diagram's station was not in the list, this replaces it with the first one listed.
    applyCurrentStation();
}

// Bit 0 of the show flag goes with the first tab. A diagram restored from a session saved on
// another tab comes without it: the diagram tab would draw the profiles.
void SoundingWindow::alignDiagramBit() {
    if (!diagram_) return;
    // display_ is null only while the constructor runs; the tab widget then opens on tab 0 as
    // well.
    const bool diagramTab = !display_ || display_->currentIndex() == 0;
    const bool diagramBit = (diagram_->show_flag & TLOGP_SHOW_DIAGRAM) != 0;
    // The flag is set only on a mismatch, and the other bits survive: 0x7 on tab 1 becomes 0x6.
    if (diagramTab != diagramBit)
        diagram_->setShowFlag(diagramTab ? (diagram_->show_flag | TLOGP_SHOW_DIAGRAM)
                                         : (diagram_->show_flag & ~TLOGP_SHOW_DIAGRAM));
}

void SoundingWindow::applyCurrentStation() {
    if (!diagram_ || stationList_->currentIndex() < 0) return;
    bool ok = false;
    const int id = stationList_->currentText().toInt(&ok, 10);
    if (!ok) return;
    // The station has to be stored first: computeTlogpPhysics takes no argument and works from the
    // diagram's state.
    diagram_->current_station = id;
    diagram_->computeTlogpPhysics();
}

// isVisible is also false while the window itself is not on screen, so a toggle made then asks for
// the pane to be shown.
void SoundingWindow::showTlogpOptionsWidget() { options_->setVisible(!options_->isVisible()); }
void SoundingWindow::showWindDisplayWidget() { wind_->setVisible(!wind_->isVisible()); }
void SoundingWindow::showPhysicsEstimationTable() { indices_->setVisible(!indices_->isVisible()); }

void SoundingWindow::toggleSkewAbscissa() {
    if (!diagram_) return;
    diagram_->toggleSkewAbscissa();
    // Reloading the check box from the diagram shows the state it really has, even if the toggle
    // was refused; the pane's loading guard keeps that from toggling again.
    options_->updateUi();
    display_->update();
}

void SoundingWindow::toggleFoldOrdinate() {
    if (!diagram_) return;
    diagram_->foldOrdinate = !diagram_->foldOrdinate;
    options_->updateUi();
    display_->update();
}

void SoundingWindow::toggleBackgroundColor() {
    if (!diagram_) return;
    diagram_->toggleBackgroundColor();
    options_->updateUi();
    display_->update();
}

void SoundingWindow::onCurrentStationChanged(int) {
    if (!diagram_) return;
    applyCurrentStation();
    refreshPanes();
}

// The pane is reloaded whether or not the diagram took the pressure, so its axis field shows the
// value in force.
void SoundingWindow::onUpperPressureChanged(int) {
    if (!diagram_) return;
    bool ok = false;
    const int p = topPressureList_->currentText().toInt(&ok, 10);
    if (ok) diagram_->setUpperPressure(float(p));
    options_->updateUi();
    refreshPanes();
}

void SoundingWindow::onCurrentDisplayWidgetChanged(int index) {
    if (diagram_) {
        // Only bit 0 follows the tab: 0x7 becomes 0x6 on leaving tab 0 and 0x7 again on return, so
        // the chosen profiles are kept.
        const int flag = index == 0 ? (diagram_->show_flag | 0x1) : (diagram_->show_flag & ~0x1);
        diagram_->setShowFlag(flag);
    }
    // The pane shows the ranges the new flag gave.
    options_->setCurrentPage(index);
}

// The suffix is tested before anything is drawn or resized. Tabs 1 and 2 both export the physics
// canvas.
bool SoundingWindow::exportAsImageTo(const QString& path, QString* why) {
    if (picture_type_of(path).isEmpty())
        return save_frame_picture(QImage(), path, why);  // refused suffix
    tlogpCanvas* canvas = display_->currentIndex() == 0
                              ? static_cast<tlogpCanvas*>(display_->diagramCanvas())
                              : static_cast<tlogpCanvas*>(display_->physicsCanvas());
    // The physics canvas behind the strata tab takes the tab's size.
    if (display_->currentWidget() != canvas && display_->currentWidget())
        canvas->resize(display_->currentWidget()->size());
    // The cursor is set back straight after the capture, ahead of both returns.
    setCursor(Qt::WaitCursor);
    const QImage frame = canvas->captureFrame();
    setCursor(Qt::ArrowCursor);
    if (frame.isNull()) {
        if (why) *why = tr("The canvas could not be drawn into a picture.");
        return false;
    }
    return save_frame_picture(frame, path, why);
}

void SoundingWindow::exportAsImage() {
    const QString path = sounding_window_seams().saveFileName(
        this, tr("Export Screen Content to an Image File"), "./", tr("Images (*.jpg *.png)"));
    // Cancelling is silent; only a failed export shows a warning, with the reason filled in by
    // exportAsImageTo.
    if (path.isEmpty()) return;
    QString why;
    if (!exportAsImageTo(path, &why))
        sounding_window_seams().warning(this, tr("Export as Image"),
                                        tr("The picture was not written: %1").arg(why));
}
