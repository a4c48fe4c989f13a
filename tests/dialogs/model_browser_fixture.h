#pragma once
// A small dataset for the model browser, built in memory, and a model layer that records the
// creation calls it receives before making the sub-layers as the real one does.
//   2D: TMP (element 2) at the surface, one time, one level, with a GBK long name;
//   3D: HGT (1) at 2 and 10 m above ground (level type 105), one time;
//   4D: U, V, W (5, 6, 7) at 500, 700 and 850 hPa and two times, the first the end of a
//       6-hour period (2012-06-01 06:00), the second instantaneous (12:00);
//   RH (14) at 500 hPa, six times 6 hours apart from 2012-06-01 00:00;
//   and the placeholders derived from U and V (wind, isotachs, divergence, ...).
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QTreeView>
#include <QtTest/QTest>

#include <memory>
#include <string>
#include <vector>

#include "dialog_app.h"
#include "dialogs/dialogSeams.h"
#include "dialogs/dialogShell.h"
#include "dialogs/tools/universalModelDialog.h"
#include "graphics/graphicsLayerManager.h"
#include "layers/layer_fixture.h"
#include "layers/model/mGraphicLayerUniversalModel.h"
#include "volume/volumeLayerMakers.h"

// "温度" in GBK.
const char* const kGbkTemperature = "\xce\xc2\xb6\xc8";

struct tagRecordedCall {
    std::string kind;  // "contour", "raster", "volume" (with its type code) or "flow"
    std::vector<int> indices;
};

class RecordingModelLayer : public mGraphicLayerUniversalModel {
  public:
    using mGraphicLayerUniversalModel::mGraphicLayerUniversalModel;
    bool CreateGraphicsLayer(int index, obj_analysis_param oa, isoline_analysis_param ia) override {
        calls.push_back({"contour", {index}});
        last_oa = oa;
        last_ia = ia;
        return mGraphicLayerUniversalModel::CreateGraphicsLayer(index, oa, ia);
    }
    bool CreateNephogramLayer(int index) override {
        calls.push_back({"raster", {index}});
        return mGraphicLayerUniversalModel::CreateNephogramLayer(index);
    }
    bool CreateVolumeLayer(int index, int layer_type) override {
        calls.push_back({"volume", {index, layer_type}});
        return mGraphicLayerUniversalModel::CreateVolumeLayer(index, layer_type);
    }
    bool CreateFlowLayer(const int* indices) override {
        calls.push_back({"flow", {indices[0], indices[1], indices[2], indices[3]}});
        return mGraphicLayerUniversalModel::CreateFlowLayer(indices);
    }
    std::vector<tagRecordedCall> calls;
    obj_analysis_param last_oa{};
    isoline_analysis_param last_ia;
};

class ModelBrowserFixture : public LayerFixture {
  protected:
    void SetUp() override {
        LayerFixture::SetUp();
        start_dialog_app();
        register_volume_layer_makers();
        dialog_shell().repaint = [this] { ++repaints; };
        dialog_seams().warning = [this](const QString& text) { warnings << text; };
    }
    void TearDown() override {
        dialog.reset();
        layer.reset();
        dialog_shell().repaint = nullptr;
        reset_dialog_seams();
        LayerFixture::TearDown();
    }

    // 5 x 4 points from 100 E, 30 N by 1 degree, values rising east and north from `base`,
    // valid `hours` after 2012-06-01 00:00, as a reader dates them.
    static micaps_data4 field(double base, int level = 0, int hours = 6) {
        micaps_data4 g = grid(
            5, 4, [base](int c, int r) { return base + 2.0 * c + 3.0 * r; }, 0, 5, 100);
        g.year = 2012, g.month = 6, g.day = 1, g.hour = 0, g.forecast_hour = hours;
        g.level = level;
        return g;
    }
    static UniversalModel dataset() {
        UniversalModel m;
        std::snprintf(m.title, sizeof m.title, "browser test dataset");
        m.source = 109;
        m.AddGridField(2, "TMP", kGbkTemperature, 0, 1, "surface", "", 1, "C", 2012, 6, 1, 6, 0, 0,
                       field(20));
        for (int level : {2, 10})
            m.AddGridField(1, "HGT", "Height", level, 105, "heightAboveGround", "m", 1, "m", 2012,
                           6, 1, 6, 0, 0, field(level, level));
        const char* names[3] = {"U", "V", "W"};
        const char* long_names[3] = {"U wind", "V wind", "Vertical velocity"};
        for (int c = 0; c < 3; ++c)
            for (int level : {850, 700, 500}) {
                m.AddGridField(5 + c, names[c], long_names[c], level, 100, "isobaricInhPa", "hPa",
                               1, "m/s", 2012, 6, 1, 6, 0, 6, field(level / 100.0 + c, level));
                m.AddGridField(5 + c, names[c], long_names[c], level, 100, "isobaricInhPa", "hPa",
                               1, "m/s", 2012, 6, 1, 12, 0, 0,
                               field(level / 100.0 + c + 1, level, 12));
            }
        for (int t = 0; t < 6; ++t)
            m.AddGridField(14, "RH", "Relative humidity", 500, 100, "isobaricInhPa", "hPa", 1, "%",
                           2012, 6, 1 + t / 4, (t % 4) * 6, 0, 0, field(60 + t, 500, 6 * t));
        m.AddDerivedGridField();
        m.FindCommonIndexBitCounts();
        return m;
    }
    void make_layer() {
        dialog.reset();
        layer.reset(new RecordingModelLayer("browser.ctl", dataset()));
    }
    int index(int element, int level_type, int time, int level) const {
        return layer->model.MakeCommonIndex(element, level_type, time, level);
    }
    universalModelDialog* open() {
        if (!layer) make_layer();
        layer->calls.clear();
        dialog.reset(new universalModelDialog(layer.get(), nullptr));
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog.get();
    }
    QTreeView* tree() { return dialog->findChild<QTreeView*>("treeView_gridFields"); }
    QListWidget* times() { return dialog->findChild<QListWidget*>("listWidget_times"); }
    QListWidget* levels() { return dialog->findChild<QListWidget*>("listWidget_levels"); }
    // The tree item whose text begins with `text`, searched depth first.
    QModelIndex item(const QString& text, const QModelIndex& under = QModelIndex()) {
        QAbstractItemModel* m = tree()->model();
        for (int r = 0; r < m->rowCount(under); ++r) {
            const QModelIndex i = m->index(r, 0, under);
            if (i.data().toString().startsWith(text)) return i;
            const QModelIndex found = item(text, i);
            if (found.isValid()) return found;
        }
        return QModelIndex();
    }
    void click(const QModelIndex& index, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        tree()->scrollTo(index);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, modifiers,
                          tree()->visualRect(index).center());
    }
    static QStringList rows(const QListWidget* list) {
        QStringList texts;
        for (int r = 0; r < list->count(); ++r) texts << list->item(r)->text();
        return texts;
    }
    static std::vector<int> selected_rows(const QListWidget* list) {
        std::vector<int> r;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->isSelected()) r.push_back(i);
        return r;
    }
    static void select_rows(QListWidget* list, std::initializer_list<int> which) {
        list->clearSelection();
        for (int r : which) list->item(r)->setSelected(true);
    }
    void create(const char* action) {
        for (QAction* a : dialog->createMenu()->actions())
            if (a->text() == QLatin1String(action)) return a->trigger();
        ADD_FAILURE() << "no action " << action;
    }
    std::vector<std::string> call_kinds() const {
        std::vector<std::string> kinds;
        for (const tagRecordedCall& c : layer->calls) kinds.push_back(c.kind);
        return kinds;
    }
    int sublayer_count(int type) const {
        int n = 0;
        for (const tag_graphics_layer& e : layer->layers->graphics_layers)
            n += e.layer_type == type;
        return n;
    }

    std::unique_ptr<RecordingModelLayer> layer;
    std::unique_ptr<universalModelDialog> dialog;
    QStringList warnings;
    int repaints = 0;
};
