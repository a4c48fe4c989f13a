// The box's map is centred where the chart is, on the cylindrical projections too (their origin
// lies on the equator): a field over 70..140 E, 15..55 N on a chart centred at 105 E 35 N shows
// all four corners inside the box's home view. The box's frame runs round the map, not across
// it, when the box is turned.
#include "support/gltest_context.h"
#include "support/window_test_kit.h"
#include "mgral/mgral.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPolygon>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "app/mgui2/mguiNavigateView.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicComponent.h"
#include "layers/model/mGraphicLayerUniversalModel.h"
#include "map/core/mMapProjection.h"
#include "map/mGraphicMap.h"

namespace {

// A one-degree 500 hPa temperature field over 70..140 E, 15..55 N, written with ncgen.
std::string made_field() {
    const std::string cdl = testing::TempDir() + "box_centre_field.cdl";
    std::ofstream out(cdl);
    out << "netcdf field {\n"
           "dimensions: time = 1 ; lev = 1 ; lat = 41 ; lon = 71 ;\n"
           "variables:\n"
           " double time(time) ; time:units = \"hours since 2024-07-01 00:00:00\" ;\n"
           " float lev(lev) ; lev:units = \"hPa\" ;\n"
           " float lat(lat) ; lat:units = \"degrees_north\" ;\n"
           " float lon(lon) ; lon:units = \"degrees_east\" ;\n"
           " float T(time, lev, lat, lon) ; T:units = \"K\" ; T:long_name = \"Temperature\" ;\n"
           "data:\n time = 0 ;\n lev = 500 ;\n lat = ";
    for (int j = 0; j <= 40; ++j) out << 15 + j << (j < 40 ? ", " : " ;\n lon = ");
    for (int i = 0; i <= 70; ++i) out << 70 + i << (i < 70 ? ", " : " ;\n T = ");
    for (int j = 0; j <= 40; ++j)
        for (int i = 0; i <= 70; ++i)
            out << 270 - j + 0.1 * i << (j == 40 && i == 70 ? " ;\n}\n" : ", ");
    out.close();
    const std::string nc = testing::TempDir() + "box_centre_field.nc";
    return std::system(("ncgen -o '" + nc + "' '" + cdl + "'").c_str()) == 0 ? nc : "";
}

class BoxMapCentre : public MainWindowSuite {
  protected:
    static void SetUpTestSuite() {
        open_window(1000, 700);
        path = made_field();
    }
    static void TearDownTestSuite() { close_window(); }
    void TearDown() override {
        window->canvas()->makeCurrent();
        gl_man.remove_all_layers();
        switch_view(window, "2D Plane");
    }
    // The field as a raster sub-layer, the model's other sub-layers hidden.
    mGraphicLayerUniversalModel* open_raster() {
        if (!window->openFile(QString::fromStdString(path))) return nullptr;
        auto* model = dynamic_cast<mGraphicLayerUniversalModel*>(gl_man.graphics_layers[0].layer);
        if (!model) return nullptr;
        for (int i = 0; i < model->layers->layer_count(); ++i)
            model->layers->graphics_layers[i].visible = false;
        const tagUniversalModelElement& t = *model->model.elements.begin();
        window->canvas()->makeCurrent();
        if (!model->CreateNephogramLayer(model->model.MakeCommonIndex(t.id, t.level_type, 0, 0)))
            return nullptr;
        return model;
    }
    static std::string path;
};

std::string BoxMapCentre::path;

// Pixels changed in the 5 x 5 patch about a point (coasts and graticule lie over the field).
int changed_about(const QImage& a, const QImage& b, QPoint p) {
    int n = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const QPoint q = p + QPoint(dx, dy);
            n += a.rect().contains(q) && (a.pixel(q) & 0xffffff) != (b.pixel(q) & 0xffffff);
        }
    return n;
}

TEST_F(BoxMapCentre, TheFieldsCornersLieInsideTheBoxInEveryProjection) {
    ASSERT_FALSE(path.empty()) << "ncgen could not write the field";
    const struct {
        int type;
        const char* name;
    } projections[] = {{2, "mercator"}, {5, "latlon"}, {6, "equal_area"}};
    for (const auto& p : projections) {
        SCOPED_TRACE(p.name);
        use_projection(window, p.type, 105, 35, 120, HomeView::stopped);
        mGraphicLayerUniversalModel* model = open_raster();
        ASSERT_NE(model, nullptr);
        box_home_view(window);
        const std::string name = std::string("box_") + p.name;
        const QImage shown = export_picture(window, own_file_name(name + ".png"));
        model->layers->graphics_layers[model->layers->layer_count() - 1].visible = false;
        const QImage base = export_picture(window, own_file_name(name + "_base.png"));
        // The centre stands in the box's middle.
        float cx = 1, cy = 1;
        ASSERT_EQ(project_world2image(hMP3d, cx, cy, 1, 105, 35), 0);
        EXPECT_NEAR(cx, 0, 1e-4);
        EXPECT_NEAR(cy, 0, 1e-4);
        const struct {
            float lon, lat, in_lon, in_lat;
        } corners[] = {{70, 15, 1, 1}, {140, 15, -1, 1}, {70, 55, 1, -1}, {140, 55, -1, -1}};
        for (const auto& c : corners) {
            SCOPED_TRACE(std::to_string(int(c.lon)) + " " + std::to_string(int(c.lat)));
            float x = 2, y = 2;
            ASSERT_EQ(project_world2image(hMP3d, x, y, 1, c.lon, c.lat), 0);
            EXPECT_LT(std::fabs(x), 1.0f) << "on the box's floor";
            EXPECT_LT(std::fabs(y), 1.0f) << "on the box's floor";
            EXPECT_GT(
                changed_about(shown, base, box_floor_pixel(c.lon + c.in_lon, c.lat + c.in_lat)), 12)
                << "drawn inside the corner";
            EXPECT_EQ(changed_about(shown, base,
                                    box_floor_pixel(c.lon - 2 * c.in_lon, c.lat - 2 * c.in_lat)),
                      0)
                << "nothing outside it";
        }
        window->canvas()->makeCurrent();
        gl_man.remove_all_layers();
    }
}

// Magenta pixels (the frame's colour in the test) in a 3 x 3 patch about a point.
bool magenta_about(const QImage& image, QPoint p) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint q = p + QPoint(dx, dy);
            if (!image.rect().contains(q)) continue;
            const QRgb c = image.pixel(q);
            if (qRed(c) > 120 && qBlue(c) > 120 && qGreen(c) < qRed(c) / 2) return true;
        }
    return false;
}

// The window pixel of a point of the box.
QPoint box_pixel(float x, float y, float z) {
    int dx = 0, dy = 0;
    mGraphicComponent::convertCoordImage2Dev(x, -y, z, &dx, &dy);
    return QPoint(dx, dy);
}

// Tilted so that the eye stands south of the box and above it, the top's southern edge would run
// across the map: it is left out, while the northern edges still frame the box.
TEST_F(BoxMapCentre, TheFrameRunsRoundTheMapNotAcrossIt) {
    use_projection(window, 1, 105, 35, 60, HomeView::stopped);
    window->canvas()->makeCurrent();
    tagMapColor colours = *map_graph->GetCurrentMapColor();
    tagMapColor magenta = colours;
    magenta.Grid = 0xFFFF00FF;
    map_graph->SetCurrentMapColor(magenta);
    tagGraphicMapParam p = map_graph->get_map_graph_param();
    const bool graticule = p.ShowLonLatGrid;
    p.ShowLonLatGrid = false;
    map_graph->set_map_graph_param(p);
    box_home_view(window);
    const double b = 40 * M_PI / 360;
    viewer3d.quaternion[0] = float(std::sin(b));
    viewer3d.quaternion[1] = viewer3d.quaternion[2] = 0;
    viewer3d.quaternion[3] = float(std::cos(b));
    viewer3d.scale *= 2.5f;
    const QImage shown = export_picture(window, own_file_name("box_turned_frame.png"));
    float eye[4] = {0, 0, 0, 1};
    mgral::convertCoordView2World(eye);
    mgral::convertCoordWorld2Model(eye);
    EXPECT_LT(eye[1], -1) << "south of the box";
    EXPECT_GT(eye[2], 1) << "above it";
    // The floor's image, as a polygon of its corners.
    const QPolygon floor(
        {box_pixel(-1, -1, 0), box_pixel(1, -1, 0), box_pixel(1, 1, 0), box_pixel(-1, 1, 0)});
    int onFloor = 0, across = 0, offFloor = 0, framing = 0;
    for (int i = 0; i <= 200; ++i) {
        const float t = i / 100.0f;
        const QPoint south = box_pixel(t - 1, -1, 1);
        if (floor.containsPoint(south, Qt::OddEvenFill) && shown.rect().contains(south)) {
            ++onFloor;
            across += magenta_about(shown, south);
        }
        // The northern top edge and uprights.
        for (QPoint north :
             {box_pixel(t - 1, 1, 1), box_pixel(-1, 1, t / 2), box_pixel(1, 1, t / 2)})
            if (!floor.containsPoint(north, Qt::OddEvenFill) && shown.rect().contains(north)) {
                ++offFloor;
                framing += magenta_about(shown, north);
            }
    }
    EXPECT_GT(onFloor, 50);
    EXPECT_EQ(across, 0) << "of " << onFloor;
    EXPECT_GT(offFloor, 50);
    EXPECT_GT(framing, offFloor * 9 / 10);
    map_graph->SetCurrentMapColor(colours);
    p.ShowLonLatGrid = graticule;
    map_graph->set_map_graph_param(p);
}

}  // namespace
