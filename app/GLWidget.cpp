// glew.h comes before any Qt GL header (through mgral).
#include "mgral/mgral.h"

#include "app/GLWidget.h"

#include <QCursor>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QMouseEvent>
#include <QStatusBar>
#include <QWheelEvent>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/appGlobals.h"
#include "app/frameRate.h"
#include "app/mgui2/commandManager.h"
#include "app/performanceManager.h"
#include "app/mgui2/mguiHostClient.h"
#include "app/mgui2/mguiNavigateView.h"
#include "app/mgui2/mguiQt4Adaptor.h"
#include "app/mgui2/mguiRubberbandClient.h"
#include "app/mgui2/mguiRubberbandView.h"
#include "util/BenchmarkTimer.h"
#include "util/mGlobe.h"
#include "util/mViewTransform.h"
#include "app/settingsFile.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/layoutManager.h"
#include "graphics/mGraphicComponent.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"
#include "map/tagGraphicMapParam.h"
#include "map/tagMapColor.h"
#include "map/tiles/mMapTileSystem.h"

mGraphicMap* map_graph = nullptr;

namespace {

QOpenGLContext* made_context = nullptr;  // from GLCoreContext::create to the canvas being built

float dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The base map's surface under a toolkit point, worked out from the shapes of its hit-test
// object, the ocean (the globe's sphere, the box's floor a little below the map), in place of
// a search through its triangles at every mouse move. The hit is the nearest in front of the
// eye, its distance along the eye ray in model units.
bool surface_under(float tx, float ty, float* hit, float* distance) {
    float origin[4] = {0, 0, 0, 1}, direction[4] = {tx, ty, -1, 0};
    mgral::convertCoordView2World(origin);
    mgral::convertCoordWorld2Model(origin);
    mgral::convertCoordView2World(direction);
    mgral::convertCoordWorld2Model(direction);
    const float length = std::sqrt(dot3(direction, direction));
    if (!(length > 0)) return false;
    for (int a = 0; a < 3; ++a) direction[a] /= length;
    const bool globe = gViewDimension == 2;
    float t = -1;
    if (globe) {
        const float radius = mGraphicComponent::sphere_radius / float(kEarthRadiusMetres);
        const float b = dot3(origin, direction), c = dot3(origin, origin) - radius * radius;
        const float d = b * b - c;
        if (d < 0) return false;
        t = -b - std::sqrt(d);
        if (t < 0) t = -b + std::sqrt(d);  // from inside, the far side
    } else if (direction[2] != 0) {
        const float floor = -0.01f;
        t = (floor - origin[2]) / direction[2];
    }
    if (!(t >= 0)) return false;
    for (int a = 0; a < 3; ++a) hit[a] = origin[a] + t * direction[a];
    hit[3] = 1;
    const float half = 1000.0f;  // the floor's half width
    if (!globe && (std::fabs(hit[0]) > half || std::fabs(hit[1]) > half)) return false;
    *distance = t;
    return true;
}

}  // namespace

GLWidget::GLWidget(const QGLFormat& format, QMainWindow* parent)
    : QGLWidget(GLCoreContext::create(format, &made_context), parent), window_(parent) {
    // A child goes after the QGLWidget destructor has released the QGLContext wrapping it.
    if (made_context) made_context->setParent(this);
    made_context = nullptr;
    setMouseTracking(true);
    // The tile levels follow a high-resolution screen; set once, kept by later tile sets.
    gMapTileMan.SetScreenDPI(227);
    setMinimumSize(800, 560);
    const char* times = std::getenv("TALVIX_FRAME_TIMES");
    frame_times_ = times && *times && std::strcmp(times, "0") != 0;
    if (parent) connect(this, SIGNAL(sessionCrashDetected()), parent, SLOT(restoreLastSession()));
}

GLWidget::~GLWidget() {
    // The views outlive the canvas: they must not keep pointers to it or to its map.
    for (mguiView* view : {static_cast<mguiView*>(&viewer), static_cast<mguiView*>(&viewer3d)}) {
        view->set_adaptor(nullptr);
        view->set_client(nullptr);
    }
    viewer3d.set_hit_test_object(nullptr);
    rubberband.set_adaptor(nullptr);
    rubberband.set_rubberband_client(nullptr);
    delete adaptor_;
    delete client_;
    // A clean end: the session file goes, so the next start finds nothing to restore.
    perf_man.release();
    perf_man.set_layers(nullptr);
    gMainWindowLayoutMan.TitleLayerIndex = -1;
    gMainWindowLayoutMan.LegendLayerIndex = -1;
    if (!settings_path_.empty() && !gBatchMode) save_app_data(settings_path_.c_str());
    // Layers and the map release their GL objects while the context still exists.
    makeCurrent();
    gl_man.remove_all_layers();
    gMainWindowLayoutMan.map = nullptr;
    delete map_graph;
    map_graph = nullptr;
    gMainWindowLayoutMan.canvas.delete_mask_list();
    // Then the toolkit's own programs and buffers, with the context still current.
    mgral::uninit();
    doneCurrent();
}

int GLWidget::region_of_country(int qt_country) {
    struct Row {
        int country, code;
    };
    static const Row table[] = {{10, 32},   {13, 36},   {30, 76},   {38, 124},  {44, 156},
                                {74, 250},  {82, 276},  {85, 300},  {100, 356}, {106, 380},
                                {108, 392}, {113, 408}, {114, 410}, {178, 643}, {186, 682},
                                {195, 710}, {197, 724}, {222, 804}, {224, 826}, {225, 840}};
    for (const Row& r : table)
        if (r.country == qt_country) return r.code;
    return 0;
}

int GLWidget::FindGeographicRegion() { return region_of_country(int(QLocale::system().country())); }

void GLWidget::initializeGL() {
    render_toolkit = 1;
    gViewDimension = 2;
    if (first_init_) {
        settings_path_ = settings_file_path();
        if (!settings_path_.empty()) load_settings_head(settings_path_.c_str());
    }
    mgral::toolkit(render_toolkit, nullptr);
    mgral::setDimension(gViewDimension);
    mgral::setupToolkit();
    if (!first_init_) {
        if (map_graph) map_graph->GenBatchList();
        gl_man.OnRenderToolkitChanged();
        return;
    }
    first_initialisation();
}

void GLWidget::first_initialisation() {
    const int region = FindGeographicRegion();
    if (proj_param.ProjectionType == 0) set_map_projection(region);
    mgral::setupProjectionViewport(width(), height());
    if (!get_proj_handle(0.25)) {
        std::fprintf(
            stderr, "Projection type %d cannot be made: the region's default projection is used.\n",
            proj_param.ProjectionType);
        set_map_projection(region);
        get_proj_handle(0.25);
    }
    gl_man.set_graphics_theme(tagGraphicsTheme(2));
    gl_man.set_graphics_dimension(GRAPHICS_DIMENSION(gViewDimension));
    map_graph = new mGraphicMap(&gMapTileMan, region);
    gMainWindowLayoutMan.map = map_graph;
    gMainWindowLayoutMan.layers = &gl_man;
    map_graph->SetLayout(&gMainWindowLayoutMan);
    viewer.scale = 1;
    viewer.offset_x = viewer.offset_y = 0;
    connect_views();
    if (load_held_settings()) {
        home_view_pending_ = false;
        mgral::setDimension(gViewDimension);
        gl_man.set_graphics_dimension(GRAPHICS_DIMENSION(gViewDimension));
        check_layout_view_actions();
    }
    check_view_actions();
    take_session_file();
    first_init_ = false;
}

// Batch mode keeps no session. A second instance leaves the first one's file alone.
void GLWidget::take_session_file() {
    perf_man.set_layers(&gl_man);
    if (gBatchMode) return;
    const bool owned =
        perf_man.owns_file();  // by an earlier canvas of this process: nothing to ask
    if (!perf_man.claim()) {
        std::printf("talvix: %s; this one keeps no session.\n", perf_man.claim_failure().c_str());
        std::fflush(stdout);
        return;
    }
    restore_pending_ = !owned && perf_man.DetectLastSessionStatus();
}

// "Browse View" is checked in page-view mode 0, "Image Export View" otherwise.
void GLWidget::check_layout_view_actions() {
    if (!parentWidget()) return;
    const bool browse = gMainWindowLayoutMan.LayoutView == 0;
    for (QAction* a : parentWidget()->findChildren<QAction*>()) {
        if (a->text() == "Browse View") a->setChecked(browse);
        if (a->text() == "Image Export View") a->setChecked(!browse);
    }
}

// The Dimension and Time Interval marks follow the values read at start; a value outside the
// listed ones leaves its group unchecked.
void GLWidget::check_view_actions() {
    if (!parentWidget()) return;
    struct Mark {
        const char* text;
        int* value;
        int wanted;
    };
    const Mark marks[] = {{"2D Plane", &gViewDimension, 0},
                          {"3D Cube", &gViewDimension, 1},
                          {"3D Sphere", &gViewDimension, 2},
                          {"Auto", &gAppPreferences.AnimationInterval, 0},
                          {"6 Hours", &gAppPreferences.AnimationInterval, 6},
                          {"12 Hours", &gAppPreferences.AnimationInterval, 12},
                          {"24 Hours", &gAppPreferences.AnimationInterval, 24}};
    for (QAction* a : parentWidget()->findChildren<QAction*>())
        for (const Mark& m : marks)
            if (a->text() == m.text) a->setChecked(*m.value == m.wanted);
}

void GLWidget::connect_views() {
    adaptor_ = new mguiQt4Adaptor(this);
    client_ = new mguiRubberbandClient;
    client_->layers = &gl_man;
    client_->map = map_graph;
    client_->commands = &cmnd_man;
    rubberband.toolkit = render_toolkit;
    rubberband.set_adaptor(adaptor_);
    rubberband.set_rubberband_client(client_);
    rubberband.set_navigation_view(&viewer);
    for (mguiView* view : {static_cast<mguiView*>(&viewer), static_cast<mguiView*>(&viewer3d)}) {
        view->toolkit = render_toolkit;
        view->set_adaptor(adaptor_);
        view->set_client(client_);
    }
    viewer3d.set_hit_test_object(map_graph);
}

void GLWidget::resizeGL(int w, int h) {
    mgral::setupProjectionViewport(w, h);
    // Both views, so that a later switch of dimension finds the size it navigates in.
    viewer3d.viewport_width = viewer.viewport_width = w;
    viewer3d.viewport_height = viewer.viewport_height = h;
    // The flat projection handle is centred on the viewport.
    get_proj_handle(0.25);
    if (map_graph) map_graph->OnProjChange();
    gl_man.OnProjChange();
    if (home_view_pending_) compute_home_view(w, h);
    gMainWindowLayoutMan.SetWindowRect(0, 0, w, h);
    load_model_transform();
}

// The home view of the flat map: ten degrees of latitude about the projection's centre span
// ScaleRuler pixels, and the centre lies in the middle of the canvas.
void GLWidget::FindGLZoomScaleOffset(int w, int h) {
    viewer.scale = 1;
    viewer.offset_x = viewer.offset_y = 0;
    const float lon = proj_param.ProjectionCenterLon, lat = proj_param.ProjectionCenterLat;
    float x0, y0, x1, y1, cx, cy;
    if (project_world2image(hMP, x0, y0, 1, lon, lat - 5) != 0 ||
        project_world2image(hMP, x1, y1, 1, lon, lat + 5) != 0 ||
        project_world2image(hMP, cx, cy, 1, lon, lat) != 0)
        return;
    const float span = std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
    if (span <= 0 || proj_param.ScaleRuler <= 0) return;
    viewer.scale = float(proj_param.ScaleRuler) / span;
    viewer.offset_x = w / 2.0f - cx * viewer.scale;
    viewer.offset_y = h / 2.0f - cy * viewer.scale;
}

void GLWidget::load_model_transform() {
    if (gViewDimension != 0 && !thumbnails_mode_) {
        float scale[3] = {viewer3d.scale, viewer3d.scale, viewer3d.scale};
        mgral::setupModelView3(viewer3d.quaternion, scale, viewer3d.translation);
    } else {
        mgral::setupModelView(viewer.offset_x, viewer.offset_y, viewer.scale, viewer.scale);
    }
}

void GLWidget::showEvent(QShowEvent* event) {
    if (!since_shown_.isValid()) since_shown_.start();
    QGLWidget::showEvent(event);
}

void GLWidget::noteViewMotion() { last_view_motion_.start(); }

bool GLWidget::viewMoving() const {
    return last_view_motion_.isValid() && last_view_motion_.elapsed() < kSettleMs;
}

// Once the view stands, the aliased picture is drawn again multisampled.
void GLWidget::settle_view() {
    if (!drew_aliased_) return;
    if (viewMoving()) {
        settle_timer_->start(kSettleMs);
        return;
    }
    last_view_motion_.invalidate();
    updateGL();
}

// The frame is drawn multisampled and resolved into the window's buffer; while the view moves
// it is aliased and its volumes are drawn with half the samples at half the resolution. The
// toolkit's state is shared with the soundings canvases: dimension, viewport and projection are set
// for each frame.
void GLWidget::paintGL() {
    QElapsedTimer timer;
    timer.start();
    const bool aliased = alias_while_moving && viewMoving() && !capturing_;
    mgral::setMultisampling(!aliased);
    mgral::setViewMoving(aliased);
    mgral::setDimension(gViewDimension);
    mgral::setupProjectionViewport(width(), height());
    load_model_transform();
    // The frame-rate meter counts every frame drawn while the rate is shown.
    if (gAppPreferences.show_fps) {
        gBenchmarkTimer.Tick();
        gFPS = CalculateFrameRate();
    }
    mgral::preDraw();
    gMainWindowLayoutMan.BeginColorbars(covered_by_windows());
    if (gViewDimension == 0 || thumbnails_mode_) render2d();
    else render3d();
    if (titling_ && !gMainWindowLayoutMan.LayoutView && !thumbnails_mode_) draw_picture_title();
    // The layers' colour bars, over everything else.
    gMainWindowLayoutMan.DrawColorbars();
    mgral::postDraw();
    mgral::setMultisampling(true);
    mgral::setViewMoving(false);
    if (!capturing_) drew_aliased_ = aliased;
    if (aliased) {
        if (!settle_timer_) {
            settle_timer_ = new QTimer(this);
            settle_timer_->setSingleShot(true);
            connect(settle_timer_, &QTimer::timeout, this, [this] { settle_view(); });
        }
        settle_timer_->start(kSettleMs);
    }
    if (restore_pending_ && !gBatchMode) {
        // Asked once the window shows its first frame, never from inside the GL set-up.
        restore_pending_ = false;
        QTimer::singleShot(0, this, [this] { emit sessionCrashDetected(); });
    }
    if (!frame_times_) return;
    glFinish();
    if (!first_frame_drawn_ && since_shown_.isValid())
        std::fprintf(stderr, "talvix: first frame after %lld ms\n",
                     static_cast<long long>(since_shown_.elapsed()));
    first_frame_drawn_ = true;
    std::fprintf(stderr, "talvix: frame %lld ms\n", static_cast<long long>(timer.elapsed()));
}

// The batch picture's title, drawn flat over whatever view the frame shows.
void GLWidget::draw_picture_title() {
    const GRAPHICS_DIMENSION shown = mGraphicComponent::dimension;
    const float kept[4] = {mGraphicComponent::scale, mGraphicComponent::offsetx,
                           mGraphicComponent::offsety, mGraphicComponent::offsetz};
    if (gViewDimension != 0) {
        mgral::setDimension(0);
        mgral::setupProjectionViewport(width(), height());
        mgral::setupModelView(viewer.offset_x, viewer.offset_y, viewer.scale, viewer.scale);
        mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
        mGraphicComponent::scale = viewer.scale;
        mGraphicComponent::offsetx = viewer.offset_x;
        mGraphicComponent::offsety = viewer.offset_y;
        mGraphicComponent::offsetz = 0;
        mgral::enableDepthTest(false);
    }
    gMainWindowLayoutMan.DrawPictureTitle();
    if (gViewDimension == 0) return;
    mgral::enableDepthTest(true);
    mGraphicComponent::dimension = shown;
    mGraphicComponent::scale = kept[0];
    mGraphicComponent::offsetx = kept[1];
    mGraphicComponent::offsety = kept[2];
    mGraphicComponent::offsetz = kept[3];
    mgral::setDimension(gViewDimension);
    mgral::setupProjectionViewport(width(), height());
    load_model_transform();
}

std::vector<tagLayoutRect> GLWidget::covered_by_windows() const {
    std::vector<tagLayoutRect> covered;
    if (!isVisible()) return covered;
    const QRect canvas(mapToGlobal(QPoint(0, 0)), size());
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (w == window() || !w->isVisible() || w->isMinimized() || w->isModal() ||
            type == Qt::Popup || type == Qt::ToolTip)
            continue;
        const QRect hit = w->frameGeometry().intersected(canvas);
        if (!hit.isEmpty())
            covered.push_back(
                {hit.x() - canvas.x(), hit.y() - canvas.y(), hit.width(), hit.height()});
    }
    return covered;
}

void GLWidget::render2d() {
    begin_scene2d();
    layoutManager& page = gMainWindowLayoutMan;
    // In the page view the scene stays inside the layout's canvas.
    if (page.LayoutView) page.EnableCanvasMask(true);
    if (thumbnails_mode_) gl_man.draw_thumbnails(true);
    else draw_scene2d(true);
    if (page.LayoutView) {
        page.EnableCanvasMask(false);
        page.DrawCanvas();
        page.DrawTitle();
        page.DrawLegend();
        if (!thumbnails_mode_) {
            page.DrawOrdinate();
            page.DrawAbscissa();
        }
    }
}

// The flat view's scale and offsets for the components, and its white background.
void GLWidget::begin_scene2d() {
    mGraphicComponent::scale = viewer.scale;
    mGraphicComponent::offsetx = viewer.offset_x;
    mGraphicComponent::offsety = viewer.offset_y;
    mGraphicComponent::offsetz = 0;
    mgral::backgroundColor(1, 1, 1, 1);
    mgral::updateBackgroundColor();
}

// The map and the layers of the flat view; decorated: within the page's canvas, with the layer
// titles when the preference asks for them (a thumbnail's plain scene has neither).
void GLWidget::draw_scene2d(bool decorated) {
    gl_man.titles_shown = decorated && gAppPreferences.draw_layer_titles;
    if (map_graph) {
        map_graph->DrawShadeMap();
        map_graph->ApplyMask(true, false);
        map_graph->DrawTerrain();
    }
    // The map's lines come last, broken where the layers' texts stand.
    mgral::recordTextBoxes(true);
    gl_man.draw_graphics(false);
    if (map_graph) map_graph->ApplyMask(false, false);
    if (decorated && gMainWindowLayoutMan.LayoutView) gMainWindowLayoutMan.EnableCanvasMask(true);
    gl_man.draw_graphics(true);
    if (decorated) draw_frame_rate();
    if (decorated && gAppPreferences.draw_layer_titles) gl_man.draw_layer_titles();
    mgral::recordTextBoxes(false);
    if (map_graph) {
        mgral::maskTextBoxes(true);
        map_graph->Draw();
        mgral::maskTextBoxes(false);
    }
}

void GLWidget::render3d() {
    begin_scene3d();
    draw_scene3d(true);
}

// The 3D view's scale, translation and rotation for the components, and its black background.
void GLWidget::begin_scene3d() {
    mGraphicComponent::scale = viewer3d.scale;
    mGraphicComponent::offsetx = viewer3d.translation[0];
    mGraphicComponent::offsety = viewer3d.translation[1];
    mGraphicComponent::offsetz = viewer3d.translation[2];
    for (int i = 0; i < 4; ++i) mGraphicComponent::quaterion[i] = viewer3d.quaternion[i];
    mgral::enableDepthTest(true);
    mgral::backgroundColor(0, 0, 0, 1);
    mgral::updateBackgroundColor();
}

// The map and the layers in the box or on the globe; decorated: with the layer titles when the
// preference asks for them.
void GLWidget::draw_scene3d(bool decorated) {
    gl_man.titles_shown = decorated && gAppPreferences.draw_layer_titles;
    // In the box the map and the layers stay inside its walls.
    const bool box = mGraphicComponent::dimension == GRAPHICS_3D_CUBE;
    if (box) mgral::clipToBox(true);
    if (map_graph) {
        map_graph->DrawShadeMap();
        map_graph->ApplyMask(true, false);
        map_graph->DrawTerrain();
    }
    // Every layer's line labels are placed and measured first, so that the lines and barbs
    // of every layer break under them, whichever is drawn first.
    mgral::measureLabels(true);
    gl_man.measure_labels();
    mgral::measureLabels(false);
    mgral::recordTextBoxes(true);
    gl_man.draw_graphics(false);
    mgral::recordTextBoxes(false);
    if (map_graph) map_graph->ApplyMask(false, false);
    if (map_graph) {
        mgral::maskTextBoxes(true);
        map_graph->Draw();
        mgral::maskTextBoxes(false);
    }
    if (box) mgral::clipToBox(false);
    if (map_graph) map_graph->DrawBoxOutline();
    if (decorated) draw_frame_rate();
    if (decorated && gAppPreferences.draw_layer_titles) gl_man.draw_layer_titles();
}

mgui_event GLWidget::to_mgui_event(const QMouseEvent* event) {
    mgui_event e;
    switch (event->type()) {
        case QEvent::MouseButtonPress: e.type = BUTTON_DOWN; break;
        case QEvent::MouseButtonDblClick: e.type = BUTTON_DOUBLE_DOWN; break;
        case QEvent::MouseButtonRelease: e.type = BUTTON_UP; break;
        case QEvent::MouseMove: e.type = MOTION; break;
        default: e.type = OTHER; break;
    }
    switch (event->button()) {
        case Qt::LeftButton: e.button = BUTTON_LEFT; break;
        case Qt::MiddleButton: e.button = BUTTON_MIDDLE; break;
        case Qt::RightButton: e.button = BUTTON_RIGHT; break;
        default: e.button = BUTTON_NULL; break;
    }
    const Qt::KeyboardModifiers held = event->modifiers() & ~Qt::KeypadModifier;
    if (held == Qt::ControlModifier) e.modifier = MODIFIER_CTRL;
    else if (held == Qt::ShiftModifier) e.modifier = MODIFIER_SHIFT;
    else if (held == Qt::AltModifier) e.modifier = MODIFIER_ALT;
    e.wx = event->x();
    e.wy = event->y();
    e.fy = float(event->localPos().y());
    e.time = int(event->timestamp());
    return e;
}

// The drawing tools get every event first in the flat map. In the box and on the globe the
// pointer has no place on the flat map's projection: the tools take nothing there and a press
// says why.
bool GLWidget::offer_to_drawing_tools(const mgui_event& e) {
    const int code = rubberband.drawState();
    if (gViewDimension != 0) {
        if (e.type == BUTTON_DOWN && code != 0 && code != 160 && code != 252 &&
            rubberband.has_state())
            emit drawingToolRefused(
                tr("The drawing tools work in the 2D Plane only: switch to 2D Plane to draw"));
        return false;
    }
    rubberband.isoline_preview = gDrawIsolinePreview;  // the settings file's preview switch
    if (!rubberband.handle(e)) return false;
    emit drawingToolUsed();
    return true;
}

bool GLWidget::offer_delete_key() {
    mgui_event e(KEY_PRESS);
    e.key = DELETE;
    const QPoint at = mapFromGlobal(QCursor::pos());
    e.wx = at.x();
    e.wy = at.y();
    return offer_to_drawing_tools(e);
}

void GLWidget::do_mouse(QMouseEvent* event) {
    const mgui_event e = to_mgui_event(event);
    // A press takes the view over from a running home-view animation.
    if (e.type == BUTTON_DOWN || e.type == BUTTON_DOUBLE_DOWN) stopViewAnimation();
    if (offer_to_drawing_tools(e)) return;
    // A drag moves the view. Letting go of one whose frames are still the quick ones keeps them
    // for kSettleMs more: the settle timer draws the still frame, once for a run of short drags.
    if (e.type == MOTION && event->buttons() != Qt::NoButton) noteViewMotion();
    if (e.type == BUTTON_UP && drew_aliased_) noteViewMotion();
    if (gViewDimension != 0) viewer3d.handle(e);
    else viewer.handle(e);
}

void GLWidget::mousePressEvent(QMouseEvent* event) { do_mouse(event); }
void GLWidget::mouseReleaseEvent(QMouseEvent* event) { do_mouse(event); }
void GLWidget::mouseDoubleClickEvent(QMouseEvent* event) { do_mouse(event); }

void GLWidget::mouseMoveEvent(QMouseEvent* event) {
    show_pointer_position(event->x(), event->y());
    do_mouse(event);
}

// A wheel step is a double click at the wheel position: left zooms in, right zooms out.
void GLWidget::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (delta == 0) return;  // a sideways scroll does not zoom
    const Qt::MouseButton button = delta > 0 ? Qt::LeftButton : Qt::RightButton;
    QMouseEvent click(QEvent::MouseButtonDblClick, event->position(), button, button,
                      Qt::NoModifier);
    noteViewMotion();
    do_mouse(&click);
}

// The pointer's place in the status bar: map coordinates in 2D, the surface point under it
// in the box and on the globe (empty when the pointer is off the scene).
void GLWidget::show_pointer_position(int x, int y) {
    if (!window_ || first_init_ || thumbnails_mode_) return;
    const QString text = gViewDimension == 0 ? pointer_text_2d(x, y) : pointer_text_3d(x, y);
    if (gViewDimension == 0 && text.isEmpty()) return;
    if (QLabel* place = window_->statusBar()->findChild<QLabel*>("pointerPosition"))
        place->setText(text);
}

QString GLWidget::pointer_text_2d(int x, int y) const {
    if (viewer.scale == 0) return QString();
    float tx, ty, ix, iy, lon, lat;
    mgral::convertCoordDev2Toolkit(x, y, &tx, &ty);
    convert_coordinate_gl2im(tx, ty, &ix, &iy, viewer.offset_x, viewer.offset_y, viewer.scale);
    if (project_image2world(hMP, lon, lat, 1, ix, iy) != 0) return QString();
    return QString::asprintf("(x = %d, y = %d), (lon = %.1f, lat = %.1f)", x, y, lon, lat);
}

QString GLWidget::pointer_text_3d(int x, int y) const {
    if (!map_graph) return QString();
    float tx = 0, ty = 0, hit[4] = {0, 0, 0, 1}, distance = 0;
    mgral::convertCoordDev2Toolkit(x, y, &tx, &ty);
    if (!map_graph->getHitTestObject() || !surface_under(tx, ty, hit, &distance)) return QString();
    float lon = 0, lat = 0;
    if (gViewDimension == 1) {
        if (project_image2world(hMP3d, lon, lat, 1, hit[0], -hit[1]) != 0) return QString();
        return QString::asprintf("(x=%5.2f, y=%5.2f), (lon=%4.1f, lat=%4.1f)", hit[0], hit[1], lon,
                                 lat);
    }
    float altitude = 0;
    cardisian2geographic(hit[0], hit[1], hit[2], &altitude, &lon, &lat);
    return QString::asprintf(
        "x=%5.2f, y=%5.2f, z=%5.2f, lon=%4.1f, lat=%4.1f, alt=%10.1f, distance=%.0fkm", hit[0],
        hit[1], hit[2], lon, lat, altitude, distance * 0.001 * kEarthRadiusMetres);
}
