// The isosurface and flow-line dialogs in the running program, on a small GrADS dataset
// written here: the distance from the grid's centre (isosurfaces: spheres) and a solid-body
// rotation u = -y, v = x, w = 0 (flow lines: circles). Sub-layers are made by the model
// browser's creation step and edited through the Graph Layer Manager's rows.
#include "support/gltest_context.h"
#include "support/window_test_kit.h"
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QtTest/QTest>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "app/GraphlayerDialog.h"
#include "app/settingsFile.h"
#include "dialogs/dialogSeams.h"
#include "dialogs/dialogText.h"
#include "dialogs/tools/FlowDialog.h"
#include "dialogs/tools/IsosurfaceDialog.h"
#include "dialogs/tools/modelSubLayerCreation.h"
#include "graphics/graphicsLayerManager.h"
#include "layers/model/mGraphicLayerModelBase.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"
#include "volume/flow/FlowLineData.h"
#include "volume/mGraphicLayerIsosurface.h"
#include "volume/mGraphicLayerVectorFieldFlow.h"

namespace {

// A dataset computed from formulas is opened through the main window, and two of its sub-layers
// are then edited by double-clicking their rows while a timer operates the modal dialogs. Each
// stage is exported as a picture and judged by how many pixels differ from an earlier one, and the
// layers' own parameters and line points are checked too. The order matters: the base picture
// precedes the data, and the isosurface and the flow lines are shown in turn, so a difference
// belongs to one of them.
const int N = 21, L = 5;  // 21 x 21 points a degree apart, five levels

// dist: distance from the centre in grid steps (levels count 4 steps each); u, v: rotation
// about the centre; w: 0. Little-endian floats, x fastest.
std::string write_dataset() {
    const std::string dir = testing::TempDir();
    const std::string ctl = dir + "solid.ctl", dat = dir + "solid.dat";
    FILE* f = std::fopen(ctl.c_str(), "w");
    if (!f) return "";
    // The ^ makes the data path relative to the control file, so both files share a folder. The
    // grid spans 100 to 120 E and 20 to 40 N.
    std::fprintf(f,
                 "DSET ^solid.dat\nTITLE distance and solid-body rotation\nUNDEF -9.99e8\n"
                 "XDEF %d LINEAR 100 1\nYDEF %d LINEAR 20 1\nZDEF %d LEVELS 1000 850 700 500 300\n"
                 "TDEF 1 LINEAR 00Z01JAN2020 6hr\nVARS 4\ndist %d 99 distance from the centre\n"
                 "u %d 99 u wind\nv %d 99 v wind\nw %d 99 vertical wind\nENDVARS\n",
                 N, N, L, L, L, L, L);
    std::fclose(f);
    f = std::fopen(dat.c_str(), "wb");
    if (!f) return "";
    // The centre is at index 10 across and level 2. For example i = 14, j = 10, k = 2 gives x = 4,
    // y = 0, z = 0, hence dist 4, u 0 and v 4.
    const double c = (N - 1) / 2.0, cz = (L - 1) / 2.0;
    // The variables must be written in the order of the VARS list, since the file has no headers
    // to tell them apart.
    for (int var = 0; var < 4; ++var)
        for (int k = 0; k < L; ++k)
            for (int j = 0; j < N; ++j)
                for (int i = 0; i < N; ++i) {
                    const double x = i - c, y = j - c, z = 4 * (k - cz);
                    float v = 0;
                    if (var == 0) v = float(std::sqrt(x * x + y * y + z * z));
                    if (var == 1) v = float(-y);
                    if (var == 2) v = float(x);
                    std::fwrite(&v, sizeof v, 1, f);
                }
    std::fclose(f);
    return ctl;
}

const tagUniversalModelElement* element(mGraphicLayerModelBase& model, const char* name) {
    // The pointer returned leads into the model's own list, so it holds only while that list is
    // unchanged.
    for (const tagUniversalModelElement& e : model.model.elements)
        if (std::string(e.name) == name && e.dimension >= 3) return &e;
    return nullptr;
}

}  // namespace

TEST(Dialogs3d, SpheresAndCirclesOfAGradsDataset) {
    const std::string ctl = write_dataset();
    ASSERT_FALSE(ctl.empty());
    start_app();
    MainWindow window;
    show_main_window(&window, 1000, 700);
    window.action("2D Plane")->trigger();
    GLWidget* canvas = window.canvas();
    // 110 and 30 are the longitude and latitude of the grid's centre.
    set_projection(canvas, 1, 110, 30, 40);
    switch_view(&window, "3D Cube");
    // The picture is read back from the exported file, so the comparisons cover the export as
    // well. The check is an EXPECT because an ASSERT cannot be used in a lambda that returns a
    // value.
    auto picture = [&](const char* name) {
        canvas->updateGL();
        QApplication::processEvents();
        const std::string path = gltest_output_dir() + "/" + name;
        EXPECT_TRUE(window.exportImage(QString::fromStdString(path))) << name;
        return QImage(QString::fromStdString(path));
    };
    const QImage base = picture("dialogs3d_base_box.png");

    ASSERT_TRUE(window.openFile(QString::fromStdString(ctl)));
    ASSERT_EQ(gl_man.layer_count(), 1);
    auto* model = dynamic_cast<mGraphicLayerModelBase*>(gl_man.graphics_layers[0].layer);
    ASSERT_NE(model, nullptr);
    graphicsLayerManager* subs = model->sub_layers();
    for (int k = 0; k < subs->layer_count(); ++k) subs->hide_layer(k);  // only what is made here
    const tagUniversalModelElement* dist = element(*model, "dist");
    ASSERT_NE(dist, nullptr);
    ASSERT_EQ(create_volume_sublayers(*model, *dist, 121, {0}, nullptr), 1);
    std::vector<int> uvw;
    for (const char* name : {"u", "v", "w"}) {
        const tagUniversalModelElement* e = element(*model, name);
        ASSERT_NE(e, nullptr) << name;
        uvw.push_back(model->model.MakeCommonIndex(e->id, e->level_type, 0, 0));
    }
    const tagFlowComponents components = find_flow_components(model->model, uvw);
    ASSERT_TRUE(components.usable) << components.warning.toStdString();
    ASSERT_EQ(create_flow_sublayers(*model, components, {0}, nullptr), 1);
    mGraphicLayerIsosurface* iso = nullptr;
    mGraphicLayerVectorFieldFlow* flow = nullptr;
    // The layers are found by type, as opening the dataset may already have made other sub-layers.
    for (int k = 0; k < subs->layer_count(); ++k) {
        if (!iso) iso = dynamic_cast<mGraphicLayerIsosurface*>(subs->graphics_layers[k].layer);
        if (!flow)
            flow = dynamic_cast<mGraphicLayerVectorFieldFlow*>(subs->graphics_layers[k].layer);
    }
    ASSERT_TRUE(iso && flow);
    // The flow sub-layer was made last. This call and the later show_layer both rely on that, so a
    // sub-layer added after it would break them.
    subs->hide_layer(subs->layer_count() - 1);  // the flow lines wait for their turn

    QStringList messages;
    // The hook refers to a local list, so it has to be reset before the test ends.
    dialog_seams().message = [&](const QString& text) { messages << text; };
    window.action("Graph Layer Manager")->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.layerList()));
    QTreeView* list = window.layerList()->treeView_graphicsLayers;
    // The model layer and its sub-layers under it: find the rows of the isosurface and the flow
    // lines.
    const QModelIndex model_row = list->model()->index(0, 0);
    int isoRow = -1, flowRow = -1;
    for (int row = 0; row < list->model()->rowCount(model_row); ++row) {
        // The low 16 bits of the row's data hold the sub-layer's position plus one: 3 means
        // position 2, and 0 gives -1, which the next check rejects.
        const int sub =
            (list->model()->index(row, 0, model_row).data(Qt::UserRole).toInt() & 0xFFFF) - 1;
        ASSERT_GE(sub, 0);
        if (subs->graphics_layers[sub].layer_type == 121) isoRow = row;
        if (subs->graphics_layers[sub].layer_type == 123) flowRow = row;
    }
    ASSERT_GE(isoRow, 0);
    ASSERT_GE(flowRow, 0);
    // The double click returns once the modal dialog has closed, so the timer must be set first
    // and act must close the dialog. The flag catches a double click that opened none.
    auto open_row = [&](int row, const std::function<void(QWidget*)>& act) {
        bool ran = false;
        QTimer* timer = when_modal([&](QWidget* modal) {
            ran = true;
            act(modal);
        });
        double_click(
            list->viewport(),
            list->visualRect(list->model()->index(row, 0, list->model()->index(0, 0))).center());
        delete timer;
        EXPECT_TRUE(ran) << row;
    };

    QImage spheres[2];
    // Both spheres fit in the grid, where x and y reach 10 steps from the centre and z reaches 8;
    // the larger just touches the top and bottom levels.
    const float radii[2] = {4, 8};
    for (int r = 0; r < 2; ++r) {
        open_row(isoRow, [&](QWidget* modal) {
            auto* dialog = qobject_cast<IsosurfaceDialog*>(modal);
            // A wrong dialog is closed as well as reported, or the double click would keep
            // waiting.
            if (!dialog) {
                ADD_FAILURE() << "not the isosurface dialog";
                modal->close();
                return;
            }
            dialog->findChild<QLineEdit*>("lineEdit_isovalue")
                ->setText(number_text(radii[r], 1e-9));
            dialog->findChild<QDialogButtonBox*>("buttonBox")
                ->button(QDialogButtonBox::Ok)
                ->click();
        });
        EXPECT_FLOAT_EQ(iso->isoParam.isoValue, radii[r]);
        spheres[r] = picture(r == 0 ? "dialogs3d_sphere_radius4_box.png"
                                    : "dialogs3d_sphere_radius8_box.png");
    }
    EXPECT_GT(changed_pixels(spheres[0], base), 1000);
    // Comparing the two spheres with each other shows that the new value changed the surface, not
    // merely that something was drawn.
    EXPECT_GT(changed_pixels(spheres[1], spheres[0]), 1000);

    subs->hide_layer(0);
    // With the isosurface hidden, the difference from the base picture comes from the flow lines.
    for (int k = 0; k < subs->layer_count(); ++k)
        if (subs->graphics_layers[k].layer == iso) subs->hide_layer(k);
    subs->show_layer(subs->layer_count() - 1);
    const QImage tubes = picture("dialogs3d_circles_tubes_box.png");
    EXPECT_GT(changed_pixels(tubes, base), 1000);
    open_row(flowRow, [&](QWidget* modal) {
        auto* dialog = qobject_cast<FlowDialog*>(modal);
        if (!dialog) {
            ADD_FAILURE() << "not the flow dialog";
            modal->close();
            return;
        }
        dialog->findChild<QComboBox*>("comboBox_flowShape")->setCurrentIndex(3);
        dialog->findChild<QComboBox*>("comboBox_colorMappedEntity")->setCurrentIndex(1);
        dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(flow->flowParams.flowShape, 3);
    EXPECT_EQ(flow->flowParams.diamondColor, 0xFF808080u);
    const QImage arrows = picture("dialogs3d_circles_arrows_box.png");
    EXPECT_GT(changed_pixels(arrows, tubes), 1000);
    // The lines of a solid-body rotation are circles about the centre: every point keeps
    // its distance from the centre column.
    ASSERT_NE(flow->steadyLines, nullptr);
    const OSUFlow::FlowLineData& lines = *flow->steadyLines;
    int circles = 0;
    for (int i = 0; i < lines.lineCount; ++i) {
        // Line i occupies pointCounts[i] consecutive slots from firstSlots[i]. Its points are in
        // grid steps, not degrees, so the centre is (10, 10).
        const int first = lines.firstSlots[i], n = lines.pointCounts[i];
        if (n < 3) continue;
        const float* p0 = lines.slotPoint(i, first);
        const double r0 = std::hypot(p0[0] - 10.0, p0[1] - 10.0);
        // Lines starting within half a step of the centre are not counted, because the tolerance
        // shrinks with the radius: 0.4 at radius 8 but 0.025 at 0.5.
        bool round = r0 > 0.5;
        for (int s = first + 1; s < first + n && round; ++s) {
            const float* p = lines.slotPoint(i, s);
            // A marker ends the line early, and the points before it decide the result.
            if (OSUFlow::isMarker(p[0])) break;
            round = std::fabs(std::hypot(p[0] - 10.0, p[1] - 10.0) - r0) < 0.05 * r0;
        }
        circles += round;
    }
    // Short and central lines stay in the total, so the test asks for more than half rather than
    // all.
    EXPECT_GT(circles, lines.lineCount / 2);
    EXPECT_TRUE(messages.isEmpty()) << messages.join("; ").toStdString();
    reset_dialog_seams();
    window.layerList()->close();
    // gl_man is shared beyond this window, so its layers are removed to leave it empty for
    // whatever runs next.
    gl_man.remove_all_layers();
}
