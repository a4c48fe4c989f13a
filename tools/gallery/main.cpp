// talvix_gallery: the real main window under a display, one data file at a time opened as
// File > Open does, and one picture per file and view written into a folder:
//   talvix_gallery OUT_DIR FILE...
//   talvix_gallery OUT_DIR --together FILE...   (all files as layers of one chart)
// Pictures are named after the file and the view: <name>_flat.png, <name>_box.png,
// <name>_box_turned.png (the box turned back, its south toward the eye), <name>_globe.png,
// <name>_world.png of the world chart, <name>_page.png of the flat chart in the Image Export
// View, <name>_imagery.png of the flat chart over Blue Marble, <name>_batch.png of the flat
// chart as batch mode writes it (titled) and <name>_globe_data.png of the globe turned to face
// what the file draws; a chart of several files is named together_<first file>.
// basemap_box_terrain.png is the bare map with Blue Marble draped over the terrain in the
// turned box.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "app/appGlobals.h"
#include "app/mgui2/mguiNavigateView.h"
#include "app/mgui2/trackball.h"
#include "app/settingsFile.h"
#include "dialogs/dialogText.h"
#include "graphics/graphicsLayerManager.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"
#include "mgral/mgral.h"

namespace {

struct GalleryView {
    const char* action;  // the View command
    const char* suffix;
    int projection;  // flat chart: projection type, centre and ruler; 0 for the 3D views
    float lon, lat;
    int ruler;   // pixels per ten degrees of latitude
    bool page;   // drawn in the Image Export View
    float turn;  // box: degrees it is turned back about its east-west axis, south toward the eye
    bool imagery = false;  // over Blue Marble
    bool batch = false;    // written as batch mode writes its pictures (titled)
};

// The flat chart of China at national scale (Lambert), the world chart (equidistant
// cylindrical), the box from above and turned, the globe, and the flat chart as the exported
// page.
constexpr float kBoxTurn = 40;

const GalleryView kViews[] = {{"2D Plane", "flat", 1, 108, 35, 150, false, 0},
                              {"3D Cube", "box", 0, 0, 0, 0, false, 0},
                              {"3D Cube", "box_turned", 0, 0, 0, 0, false, kBoxTurn},
                              {"3D Sphere", "globe", 0, 0, 0, 0, false, 0},
                              {"2D Plane", "world", 5, 0, 0, 34, false, 0},
                              {"2D Plane", "page", 1, 108, 35, 150, true, 0},
                              {"2D Plane", "imagery", 1, 108, 35, 150, false, 0, true},
                              {"2D Plane", "batch", 1, 108, 35, 150, false, 0, false, true}};

// Blue Marble under the map, or the tile set before.
void use_imagery(MainWindow& window, bool on, tagGraphicMapParam* kept) {
    if (!map_graph) return;
    window.canvas()->makeCurrent();
    if (!on) {
        map_graph->set_map_graph_param(*kept);
        return;
    }
    *kept = map_graph->get_map_graph_param();
    tagGraphicMapParam imagery = *kept;
    imagery.MapTileResource = 2;
    map_graph->set_map_graph_param(imagery);
}

// Lets queued events and the home view's animation (30 steps of 100 ms) run out.
void settle(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 50);
}

void flat_chart(MainWindow& window, const GalleryView& v) {
    GLWidget* canvas = window.canvas();
    canvas->stopViewAnimation();
    proj_param.ProjectionType = v.projection;
    proj_param.ProjectionCenterLon = v.lon;
    proj_param.ProjectionCenterLat = v.lat;
    proj_param.ScaleRuler = v.ruler;
    canvas->makeCurrent();
    get_proj_handle(0.25);
    canvas->FindGLZoomScaleOffset(canvas->width(), canvas->height());
    if (map_graph) map_graph->OnProjChange();
    gl_man.OnProjChange();
}

void turn_box(MainWindow& window, float degrees) {
    window.canvas()->stopViewAnimation();
    const double half = degrees * M_PI / 360;
    viewer3d.quaternion[0] = float(std::sin(half));
    viewer3d.quaternion[1] = viewer3d.quaternion[2] = 0;
    viewer3d.quaternion[3] = float(std::cos(half));
}

// A name for the file's pictures: its folder and its name, as "type4_15021208.000".
QString picture_stem(const QString& path) {
    const QFileInfo info(path);
    QString stem = info.dir().dirName() + "_" + info.fileName();
    stem.replace(QRegExp("[^A-Za-z0-9._-]"), "_");
    return stem;
}

bool export_picture(MainWindow& window, const QString& picture) {
    QString why;
    if (window.exportImage(picture, &why)) return true;
    std::fprintf(stderr, "talvix_gallery: %s: %s\n", qPrintable(picture), qPrintable(why));
    return false;
}

// The world chart without data, to find where a file draws.
QImage world_base_map;

// Where the file draws on the world chart: the median pixel of those that differ from the
// bare map, above the layer titles at the lower left. False when nothing differs.
bool data_centre(const QImage& shown, float* lon, float* lat) {
    if (world_base_map.size() != shown.size()) return false;
    std::vector<int> xs, ys;
    const int h = shown.height() - 80;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != world_base_map.pixel(x, y)) {
                xs.push_back(x);
                ys.push_back(y);
            }
    if (xs.empty()) return false;
    std::nth_element(xs.begin(), xs.begin() + xs.size() / 2, xs.end());
    std::nth_element(ys.begin(), ys.begin() + ys.size() / 2, ys.end());
    float ix = 0, iy = 0;
    mGraphicComponent::convertCoordDev2Image(xs[xs.size() / 2], ys[ys.size() / 2], &ix, &iy,
                                             nullptr, PICKINGRAY_SCENE_OBJECT, 0);
    return project_image2world(hMP, *lon, *lat, 1, ix, iy) == 0;
}

// The whole globe, turned so that lon, lat faces the eye.
void globe_facing(MainWindow& window, float lon, float lat) {
    window.action("3D Sphere")->trigger();
    settle(3500);
    window.canvas()->stopViewAnimation();
    float x_axis[3] = {1, 0, 0}, y_axis[3] = {0, 1, 0}, qx[4], qy[4];
    axis_to_quat(x_axis, float(-lat * M_PI / 180), qx);
    axis_to_quat(y_axis, float(lon * M_PI / 180), qy);
    add_quats(qx, qy, viewer3d.quaternion);
    viewer3d.translation[0] = viewer3d.translation[1] = viewer3d.translation[2] = 0;
    viewer3d.scale *= 0.6f;
    window.action("Browse View")->trigger();
    window.canvas()->updateGL();
    settle(200);
}

bool write_views(MainWindow& window, const QString& out, const QString& stem) {
    bool all = true, centred = false;
    float lon = 0, lat = 0;
    for (const GalleryView& v : kViews) {
        window.action(v.action)->trigger();
        settle(3500);
        if (v.projection != 0) flat_chart(window, v);
        if (v.turn != 0) turn_box(window, v.turn);
        window.action(v.page ? "Image Export View" : "Browse View")->trigger();
        tagGraphicMapParam kept;
        if (v.imagery) use_imagery(window, true, &kept);
        window.canvas()->updateGL();
        settle(200);
        gBatchMode = v.batch;
        all = export_picture(window, out + "/" + stem + "_" + v.suffix + ".png") && all;
        gBatchMode = false;
        if (v.imagery) use_imagery(window, false, &kept);
        if (std::strcmp(v.suffix, "world") == 0) {
            const QImage shown = window.canvas()->captureFrame();
            if (stem == "basemap") world_base_map = shown;
            else centred = data_centre(shown, &lon, &lat);
        }
    }
    if (centred) {
        globe_facing(window, lon, lat);
        all = export_picture(window, out + "/" + stem + "_globe_data.png") && all;
    }
    window.action("Browse View")->trigger();
    return all;
}

// The base map with Blue Marble draped over the terrain at the default vertical scale, in the
// turned box.
bool write_terrain_picture(MainWindow& window, const QString& out) {
    if (!map_graph) return false;
    window.action("3D Cube")->trigger();
    settle(3500);
    turn_box(window, kBoxTurn);
    window.canvas()->makeCurrent();
    const tagGraphicMapParam kept = map_graph->get_map_graph_param();
    tagGraphicMapParam terrain = kept;
    terrain.MapTileResource = 2;
    terrain.ShowTerrain = true;
    map_graph->set_map_graph_param(terrain);
    window.canvas()->updateGL();
    settle(200);
    const bool written = export_picture(window, out + "/basemap_box_terrain.png");
    window.canvas()->makeCurrent();
    map_graph->set_map_graph_param(kept);
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "Usage: talvix_gallery out_dir [file...]\n");
        return 2;
    }
    QApplication app(argc, argv);
    set_numeric_locale_c();
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    MainWindow window;
    window.resize(1280, 800);
    window.show();
    settle(500);
    int failed = 0;
    if (argc > 2 && std::strcmp(argv[2], "--together") == 0) {
        gl_man.remove_all_layers();
        for (int i = 3; i < argc; ++i)
            if (!window.openFile(QString::fromLocal8Bit(argv[i]))) ++failed;
        if (argc > 3 && !write_views(window, out, "together_" + picture_stem(argv[3]))) ++failed;
        gl_man.remove_all_layers();
        return failed == 0 ? 0 : 1;
    }
    write_views(window, out, "basemap");
    write_terrain_picture(window, out);
    for (int i = 2; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        gl_man.remove_all_layers();
        window.action("2D Plane")->trigger();
        settle(200);
        if (!window.openFile(path)) {
            std::fprintf(stderr, "talvix_gallery: %s: %s\n", argv[i],
                         qPrintable(window.statusMessage()));
            ++failed;
            continue;
        }
        if (!write_views(window, out, picture_stem(path))) ++failed;
        std::printf("%s\n", argv[i]);
    }
    gl_man.remove_all_layers();
    return failed == 0 ? 0 : 1;
}
