#pragma once
// The canvas: a QGLWidget on an OpenGL 3.2 core-profile context. At its first initialisation it
// reads the settings file, creates the drawing toolkit, opens the projection handles and
// creates the base map; each repaint draws the map and the layers in a fixed order.
#include <QElapsedTimer>
#include <QGLWidget>
#include <QString>
#include <string>

class QMainWindow;
class QMouseEvent;
class mGraphicMap;
class mguiQt4Adaptor;
struct mguiHostClient;
class mgui_event;

extern mGraphicMap* map_graph;  // the one base map, owned by the canvas

// A QGLContext made on a 3.2 core-profile context that keeps the deprecated entry points
// (a forward-compatible context refuses lines wider than one pixel).
class QOpenGLContext;

// A QGLContext over a core-profile QOpenGLContext. The wrapper does not own what it wraps:
// the QOpenGLContext made is returned through made, for the caller to own.
class GLCoreContext {
public:
    static QGLContext* create(const QGLFormat& format, QOpenGLContext** made = nullptr);
};

class GLWidget : public QGLWidget {
    Q_OBJECT
public:
    GLWidget(const QGLFormat& format, QMainWindow* parent);
    ~GLWidget() override;

    void render2d();
    void render3d();
    // ISO 3166-1 numeric code of the system locale's country, or 0.
    static int FindGeographicRegion();
    static int region_of_country(int qt_country);  // the table behind it
    bool initialised() const { return !first_init_; }
    // Sets the flat map's home view for a canvas of w x h pixels.
    void FindGLZoomScaleOffset(int w, int h);

signals:
    void sessionCrashDetected();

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

private:
    void first_initialisation();
    void check_layout_view_actions();  // from the page layout's view mode
    void connect_views();
    void load_model_transform();
    void do_mouse(QMouseEvent* event);

    QMainWindow* window_;
    void show_pointer_position(int x, int y);
    QString pointer_text_2d(int x, int y) const;
    QString pointer_text_3d(int x, int y) const;
    bool first_init_ = true;
    mguiQt4Adaptor* adaptor_ = nullptr;  // shared by the views
    mguiHostClient* client_ = nullptr;   // of the navigation views
    bool home_view_pending_ = true;
    std::string settings_path_;
    // With TALVIX_FRAME_TIMES set: the time from the window appearing to the first frame, then
    // each frame's drawing time, on stderr.
    bool frame_times_ = false;
    bool first_frame_drawn_ = false;
    QElapsedTimer since_shown_;
};
