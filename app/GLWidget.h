#pragma once
// The canvas: a QGLWidget on an OpenGL 3.2 core-profile context. At its first initialisation it
// reads the settings file, creates the drawing toolkit, opens the projection handles and
// creates the base map; each repaint draws the map and the layers in a fixed order.
#include <QElapsedTimer>
#include <QGLWidget>
#include <QImage>
#include <QRectF>
#include <QString>
#include <string>

class QMainWindow;
class QMouseEvent;
class QTimer;
class mGraphicMap;
class mguiQt4Adaptor;
struct mguiRubberbandClient;
class mgui_event;
class mgui_event;
class mGraphicLayer;

extern mGraphicMap* map_graph;  // the one base map, owned by the canvas

#include "mgral/opengl3/GLCoreContext.h"
#include "graphics/tagLayoutRect.h"

#include <vector>

class GLWidget : public QGLWidget {
    Q_OBJECT
  public:
    GLWidget(const QGLFormat& format, QMainWindow* parent);
    ~GLWidget() override;

    void render2d();
    void render3d();
    // A short text near the top right corner of the canvas (the frame rate).
    void drawScreenText(const char* text);
    void begin_scene2d();
    void begin_scene3d();
    void draw_scene2d(bool decorated);
    void draw_scene3d(bool decorated);
    // ISO 3166-1 numeric code of the system locale's country, or 0.
    static int FindGeographicRegion();
    static int region_of_country(int qt_country);  // the table behind it
    bool initialised() const { return !first_init_; }
    // Sets the flat map's home view for a canvas of w x h pixels.
    void FindGLZoomScaleOffset(int w, int h);

    // The view changes of the canvas as a whole (GLWidgetViews.cpp).
    // The 3D home view (box or globe, as the toolkit is set) for a w x h canvas: the projection
    // centre in the middle, half the scale ruler for ten degrees of latitude about it.
    void FindGLRotationScaleTranslation(int w, int h, float* quaternion, float* scale,
                                        float* translation);
    // Back to the home view of the projection: at once in 2D, animated in 3D.
    void restoreHomeView();
    bool viewAnimationRunning() const { return animation_steps_ >= 0; }
    // Ends a running home-view animation where it is (a view command or the mouse took over).
    void stopViewAnimation();
    // Carries the view from one dimension to another so that the place under the window's
    // centre stays there at about the same size; false (no view value changed) when the eye
    // ray of the 3D view being left misses the map. Switches the toolkit's dimension.
    bool ChangeRotationScaleTranslationBetweenDimension(int from, int to);
    // The thumbnails mode after flipping it; false and no change when there is no layer.
    bool viewThumbnails();
    bool createThumbnailViews();
    bool thumbnailsMode() const { return thumbnails_mode_; }
    // The geographic range of the visible canvas: x west, y north, width east - west,
    // height south - north (negative).
    QRectF getZoomArea();
    // Makes the whole rectangle fit the canvas (the flat map's view); false, view kept, for an
    // empty or unusable rectangle. The caller repaints.
    bool setZoomArea(const QRectF& area);
    // Turns the globe about the view's centre so that its meridians stand upright.
    void makeMeridianUpright();
    // The frame as a picture, drawn offscreen at the canvas's size (the window may be hidden).
    QImage captureFrame();
    // Writes the frame as PNG or JPEG by the path's suffix; false with the reason in why.
    bool saveScreenToFile(const QString& path, QString* why = nullptr);
    bool copyScreenToClipboard();

    // The view was moved (a drag, a wheel step, an animation step) this moment: frames drawn
    // within kSettleMs of it are aliased with quick volumes (half the samples at half the
    // resolution), and the one after is the full picture again.
    void noteViewMotion();
    bool viewMoving() const;
    bool lastFrameAliased() const { return drew_aliased_; }
    static constexpr int kSettleMs = 150;
    bool alias_while_moving = true;  // a benchmark seam: false keeps every frame full

  public slots:
    void doViewAnimation();

  signals:
    void sessionCrashDetected();
    // A drawing tool took a mouse event: the undo buttons and the layer tree follow.
    void drawingToolUsed();
    // Why a drawing tool did nothing (shown in the status bar).
    void drawingToolRefused(const QString& reason);

  protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  public:
    // A Qt mouse event as a view event: press, double click, release or move; left, middle,
    // right; Control, Shift or Alt alone, any other combination as no modifier.
    static mgui_event to_mgui_event(const QMouseEvent* event);
    // The Delete key, offered to the drawing tools: true when it removed the highlighted element.
    bool offer_delete_key();

  private:
    void first_initialisation();
    void take_session_file();          // the session logger gets gl_man and, when free, the file
    void check_layout_view_actions();  // from the page layout's view mode
    void check_view_actions();  // Layout, Dimension and Time Interval marks from the settings
    void draw_frame_rate();
    void connect_views();
    void load_model_transform();
    void do_mouse(QMouseEvent* event);
    bool offer_to_drawing_tools(const mgui_event& e);
    void compute_home_view(int w, int h);  // the pending home view, 3D animated
    void start_view_animation();
    void draw_plain_frame();  // map and layers without decoration, for a thumbnail
    // The canvas rectangles (device pixels) that other shown windows cover.
    std::vector<tagLayoutRect> covered_by_windows() const;
    bool add_thumbnail_of(mGraphicLayer* layer, int x, int y, int tw, int th);
    void use_dimension(int dimension);

    QMainWindow* window_;
    void show_pointer_position(int x, int y);
    QString pointer_text_2d(int x, int y) const;
    QString pointer_text_3d(int x, int y) const;
    bool first_init_ = true;
    mguiQt4Adaptor* adaptor_ = nullptr;       // shared by the views
    mguiRubberbandClient* client_ = nullptr;  // of the navigation views and the drawing tools
    bool home_view_pending_ = true;
    bool thumbnails_mode_ = false;
    int dimension_before_thumbnails_ = 0;  // the view the thumbnails were entered from
    QRectF zoom_area_;
    // The 3D home-view animation: target and step of the quaternion, scale and translation
    // (in that order), and the steps taken (-1 while none runs).
    float animation_target_[8] = {0, 0, 0, 1, 1, 0, 0, 0};
    float animation_step_[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    int animation_steps_ = -1;
    QTimer* animation_timer_ = nullptr;
    std::string settings_path_;
    // With TALVIX_FRAME_TIMES set: the time from the window appearing to the first frame, then
    // each frame's drawing time, on stderr.
    bool frame_times_ = false;
    bool first_frame_drawn_ = false;
    // The last session's file was found at set-up: the prompt comes after the first frame.
    bool restore_pending_ = false;
    QElapsedTimer since_shown_;
    QElapsedTimer last_view_motion_;  // invalid: no motion since the view last settled
    QTimer* settle_timer_ = nullptr;  // draws the multisampled frame once the view stands
    bool drew_aliased_ = false;
    bool capturing_ = false;  // a picture for export: always multisampled
    bool titling_ = false;    // a batch picture: titled as the page would be
    void draw_picture_title();
    void settle_view();
};
