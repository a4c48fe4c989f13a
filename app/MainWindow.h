#pragma once
// The main window: the canvas, the actions, menus, tool bars, status bar and timers.
#include <QMainWindow>
#include <functional>
#include <map>
#include <string>

#include "app/dataSourceMenus.h"
#include "app/layerListWindow.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;
class GLWidget;
class GraphlayerDialog;
class CheckUpdateThread;
class mGraphicLayer;
class SoundingWindow;
class CrossSectionWindow;
class mGraphicLayerModelBase;

class MainWindow : public QMainWindow, public LayerListWindow {
    Q_OBJECT
  public:
    MainWindow();
    ~MainWindow() override;

    GLWidget* canvas() const { return canvas_; }
    GraphlayerDialog* layerList() const { return layer_list_; }  // the layer manager window
    QAction* action(const std::string& text) const;  // by its text, e.g. "&Open"; null when none
    QTimer* loggingTimer() const { return logging_timer_; }
    QTimer* autosaveTimer() const { return autosave_timer_; }
    QTimer* animationTimer() const { return animation_timer_; }
    QTimer* particleTimer() const { return particle_timer_; }
    QTimer* benchmarkTimer() const { return benchmark_timer_; }
    // Opens a data file into a new layer, or with add false in place of the current layer (a
    // reload); false when nothing could take it. Either way the status bar says what happened
    // (the reader's reason, or what opened).
    bool openFile(const QString& path, bool add = true) override;
    QString statusMessage() const;  // the text the status bar shows now
    // The layer manager's answer in the status bar, naming no file.
    void showLayerListMessage(const QString& text) override { showStatusMessage(text, QString()); }
    // Writes the canvas frame to a picture (PNG or JPEG by the suffix); false on failure, with
    // the reason in why.
    bool exportImage(const QString& path, QString* why = nullptr);
    // File > Open and File > Save As Image with a path, as the dialogs, drops and batch call them.
    bool fileOpen(const QString& path) { return openFile(path); }
    bool fileExport(const QString& path, QString* why = nullptr);
    // Switches the view dimension (0 flat map, 1 box, 2 globe).
    void onDimensionChanged(int dimension);
    // Hands the current sounding layer's diagram to the soundings window.
    void tlogpFileOpen();
    QWidget* toolbox() const { return toolbox_; }  // null when no toolbox is registered
    bool animationRunning() const { return animation_running_; }
    CheckUpdateThread* updateCheck() const { return update_check_; }
    // The user guide for a region code (ISO 3166-1 numeric): the Chinese one for 156.
    static const char* user_guide_for_region(int region);
    // Opens the file of a data-menu entry; empty: openFile. Tests put a stub here.
    std::function<bool(const QString& path)> data_menu_open;
    SoundingWindow* soundingWindow() const override { return soundings_; }  // null until needed
    SoundingWindow* makeSoundingWindow(mGraphicTlogp* diagram) override;
    CrossSectionWindow* crossSectionWindow() const { return sections_; }  // null until first needed
    // The section line (drawing tool 170) over this model layer; its cross section opens when done.
    void startCrossSection(mGraphicLayer* model) override;
    // Shows a cross-section layer's section in the cross-section window.
    void crossSectionOpen(mGraphicLayer* section) override;
    // Rewrites the session file; the file commands, the steps and the layer manager's edits call
    // it.
    void log_session();
    void layerShownChanged() override;
    void layersChanged() override;

  public slots:
    void updateWindow() override;
    void fileNew();
    void fileOpen();
    void fileSave();
    void fileSaveAs();
    void fileExport();
    void editUndo();
    void editRedo();
    void editCopy();
    void optionPreferences();
    void optionMapproj();
    void optionLayout();
    void optionShowDataMenu();
    void dataSourceCallbackDispatcher();
    void viewHome();
    void viewGraphslayerManager();
    void viewThumbnails();
    void viewLayoutBrowse();
    void viewLayoutImageExport();
    void viewDimension2D();
    void viewDimension3DCube();
    void viewDimension3DSphere();
    void viewGotoPrev();
    void viewGotoNext();
    void viewGotoDown();
    void viewGotoUp();
    void viewAnimate();
    void viewTimeStepAuto();
    void viewTimeStep6H();
    void viewTimeStep12H();
    void viewTimeStep24H();
    void viewZoomToArea();
    void viewShowFullScreen();
    void toolsSynopticscaleToolbox();
    void toolsEnsembleForecast();
    void toolsCrossSection();  // the section line over the current model layer
    void helpContents();
    void helpHomepage();
    void helpAbout();
    void updateViewUpdate();
    void restoreLastSession();
    void doAppLogging();
    void fileAutoSave();
    void doGraphicsAnimation();
    void doParticlesAnimation();
    void doBenchmarking();
    void enableToolbarButtons();
    void afterDrawingTool();  // undo buttons and the layer tree follow an edit
    void showDrawingRefusal(const QString& reason);
    void updateCheckFinished();
    void toggleParticleAnimationTimer();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void createActions();
    void createMenus();
    void createDataSourceMenus();  // appended after the fixed menus
    void createToolBars();
    void createStatusBar();
    void setUILanguage();
    bool initGlobalVars();
    void setDimension(int dimension);
    void check_dimension_marks(int dimension);
    void set_time_step(int hours);
    QActionGroup* exclusive_group(const std::initializer_list<const char*>& items);
    void enable_built_commands();
    void follow_edit_filename();  // editFilename becomes the drawing layer's file name
    bool save_chart(const QString& path);
    QString ask_chart_path(const char* title);
    void after_navigation();
    void step_level(bool up);
    void step_time(bool forward);
    void enter_full_screen();
    void leave_full_screen();
    void open_web_page(const char* page);
    void launch_page(const QByteArray& page);
    void set_layout_view(int mode);  // page layout view mode 0 or 1
    void showStatusMessage(const QString& text, const QString& path);
    void show_current_file();  // after a step: the file the current layer shows
    QAction* add_action(const char* text, const char* icon, const char* shortcut, const char* slot,
                        bool checkable, bool checked);
    QMenu* submenu(QMenu* parent, const char* title, const char* icon,
                   const std::initializer_list<const char*>& items);
    void add_menu_button(QToolBar* bar, QMenu* menu);
    void follow_leaving_layers();  // the soundings window follows replaced and removed layers
    void sounding_layer_leaving(mGraphicLayer* leaving, mGraphicLayer* replacement);
    // After a restore: the soundings window shows the last shown sounding layer, as it did when
    // the layers were opened.
    void show_restored_soundings();
    void close_soundings();
    void enableCrossSectionCommand();  // while a model layer is current
    mGraphicLayerModelBase* section_model() const;
    void section_line_finished();
    void follow_model_in_sections();
    void section_layer_leaving(mGraphicLayer* leaving, mGraphicLayer* replacement);
    void close_sections();

    GLWidget* canvas_ = nullptr;
    GraphlayerDialog* layer_list_ = nullptr;   // made with the window
    SoundingWindow* soundings_ = nullptr;      // a top-level window, owned here
    CrossSectionWindow* sections_ = nullptr;   // a top-level window, owned here
    mGraphicLayer* section_source_ = nullptr;  // the model layer the section line was started from
    const void* handled_line_ = nullptr;       // the last section line given its model
    std::map<std::string, QAction*> actions_;
    QMenu* layout_menu_ = nullptr;
    QMenu* dimension_menu_ = nullptr;
    QMenu* time_menu_ = nullptr;
    QLabel* message_label_ = nullptr;
    bool show_data_menus_ = false;
    tagDataMenus data_menus_;  // deleted on each rebuild
    bool update_available_ = false;
    bool animation_running_ = false;
    float particle_clock_ = 0;
    float particle_step_ = 0.2f;
    QTimer* logging_timer_ = nullptr;
    QTimer* autosave_timer_ = nullptr;
    QTimer* animation_timer_ = nullptr;
    QTimer* particle_timer_ = nullptr;
    QTimer* benchmark_timer_ = nullptr;
    QWidget* toolbox_ = nullptr;  // owned by the window
    CheckUpdateThread* update_check_ = nullptr;
    bool layer_list_was_visible_ = false;
    bool toolbox_was_visible_ = false;
};
