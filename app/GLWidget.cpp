// glew.h comes before any Qt GL header (through mgral).
#include "mgral/mgral.h"

#include "app/GLWidget.h"

#include <QLocale>
#include <QMainWindow>
#include <QOpenGLContext>
#include <QSurfaceFormat>

#include <cmath>
#include <cstdio>

#include "app/appGlobals.h"
#include "app/mgui2/mguiNavigateView.h"
#include "app/settingsFile.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/layoutManager.h"
#include "graphics/mGraphicComponent.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"
#include "map/tagGraphicMapParam.h"
#include "map/tagMapColor.h"

mGraphicMap* map_graph = nullptr;

QGLContext* GLCoreContext::create(const QGLFormat& format) {
    QSurfaceFormat surface = QGLFormat::toSurfaceFormat(format);
    surface.setOption(QSurfaceFormat::DeprecatedFunctions);
    QOpenGLContext* context = new QOpenGLContext;
    context->setFormat(surface);
    if (!context->create()) {
        delete context;
        return new QGLContext(format);
    }
    return QGLContext::fromOpenGLContext(context);
}

GLWidget::GLWidget(const QGLFormat& format, QMainWindow* parent)
    : QGLWidget(GLCoreContext::create(format), parent), window_(parent) {
    setMouseTracking(true);
    setMinimumSize(800, 560);
    if (parent) connect(this, SIGNAL(sessionCrashDetected()), parent, SLOT(restoreLastSession()));
}

GLWidget::~GLWidget() {
    gMainWindowLayoutMan.TitleLayerIndex = -1;
    gMainWindowLayoutMan.LegendLayerIndex = -1;
    if (!settings_path_.empty()) save_app_data(settings_path_.c_str());
    // Layers and the map release their GL objects while the context still exists.
    makeCurrent();
    gl_man.remove_all_layers();
    gMainWindowLayoutMan.map = nullptr;
    delete map_graph;
    map_graph = nullptr;
}

int GLWidget::region_of_country(int qt_country) {
    struct Row { int country, code; };
    static const Row table[] = {{10, 32},  {13, 36},  {30, 76},  {38, 124}, {44, 156}, {74, 250}, {82, 276},
                                {85, 300}, {100, 356}, {106, 380}, {108, 392}, {113, 408}, {114, 410},
                                {178, 643}, {186, 682}, {195, 710}, {197, 724}, {222, 804}, {224, 826},
                                {225, 840}};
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
        if (!settings_path_.empty()) load_app_data(settings_path_.c_str(), true);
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
    get_proj_handle(0.25);
    gl_man.set_graphics_theme(tagGraphicsTheme(2));
    gl_man.set_graphics_dimension(GRAPHICS_DIMENSION(gViewDimension));
    map_graph = new mGraphicMap(nullptr, region);
    gMainWindowLayoutMan.map = map_graph;
    gMainWindowLayoutMan.layers = &gl_man;
    map_graph->SetLayout(&gMainWindowLayoutMan);
    viewer.toolkit = viewer3d.toolkit = render_toolkit;
    viewer.scale = 1;
    viewer.offset_x = viewer.offset_y = 0;
    if (!settings_path_.empty() && load_app_data(settings_path_.c_str(), false)) {
        home_view_pending_ = false;
        mgral::setDimension(gViewDimension);
        gl_man.set_graphics_dimension(GRAPHICS_DIMENSION(gViewDimension));
    }
    first_init_ = false;
}

void GLWidget::resizeGL(int w, int h) {
    mgral::setupProjectionViewport(w, h);
    if (gViewDimension != 0) {
        viewer3d.viewport_width = w;
        viewer3d.viewport_height = h;
    } else {
        viewer.viewport_width = w;
        viewer.viewport_height = h;
    }
    if (home_view_pending_) {
        // The home view: the flat map centred as the projection handle puts it.
        viewer.scale = 1;
        viewer.offset_x = viewer.offset_y = 0;
        viewer3d.scale = 1;
        home_view_pending_ = false;
    }
    // The flat projection handle is centred on the viewport.
    get_proj_handle(0.25);
    if (map_graph) map_graph->OnProjChange();
    gl_man.OnProjChange();
    gMainWindowLayoutMan.SetWindowRect(0, 0, w, h);
    load_model_transform();
}

void GLWidget::load_model_transform() {
    if (gViewDimension != 0) {
        float scale[3] = {viewer3d.scale, viewer3d.scale, viewer3d.scale};
        mgral::setupModelView3(viewer3d.quaternion, scale, viewer3d.translation);
    } else {
        mgral::setupModelView(viewer.offset_x, viewer.offset_y, viewer.scale, viewer.scale);
    }
}

void GLWidget::paintGL() {
    load_model_transform();
    if (gViewDimension == 0) render2d();
    else render3d();
}

void GLWidget::render2d() {
    mGraphicComponent::scale = viewer.scale;
    mGraphicComponent::offsetx = viewer.offset_x;
    mGraphicComponent::offsety = viewer.offset_y;
    mGraphicComponent::offsetz = 0;
    mgral::backgroundColor(1, 1, 1, 1);
    mgral::updateBackgroundColor();
    if (map_graph) {
        map_graph->DrawShadeMap();
        map_graph->ApplyMask(true, false);
        map_graph->DrawTerrain();
    }
    gl_man.draw_graphics(false);
    if (map_graph) map_graph->ApplyMask(false, false);
    gl_man.draw_graphics(true);
    if (gAppPreferences.draw_layer_titles) gl_man.draw_layer_titles();
    if (map_graph) map_graph->Draw();
}

void GLWidget::render3d() {
    mGraphicComponent::scale = viewer3d.scale;
    mGraphicComponent::offsetx = viewer3d.translation[0];
    mGraphicComponent::offsety = viewer3d.translation[1];
    mGraphicComponent::offsetz = viewer3d.translation[2];
    for (int i = 0; i < 4; ++i) mGraphicComponent::quaterion[i] = viewer3d.quaternion[i];
    mgral::enableDepthTest(true);
    mgral::backgroundColor(0, 0, 0, 1);
    mgral::updateBackgroundColor();
    if (map_graph) {
        map_graph->DrawShadeMap();
        map_graph->ApplyMask(true, false);
        map_graph->DrawTerrain();
    }
    gl_man.draw_graphics(false);
    if (map_graph) map_graph->ApplyMask(false, false);
    if (gAppPreferences.draw_layer_titles) gl_man.draw_layer_titles();
    if (map_graph) map_graph->Draw();
}
