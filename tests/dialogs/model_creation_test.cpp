// Sub-layers made from the model browser's "Create Graphics" menu, seen through the calls the
// recording model layer receives and the sub-layers it then holds.
#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>

#include "model_browser_fixture.h"
#include "volume/mGraphicLayerVectorFieldFlow.h"
#include "volume/mGraphicLayerVolume.h"

namespace {

class ModelCreationTest : public ModelBrowserFixture {
  protected:
    // Clicks the items one after the other, each but the first with Ctrl held.
    void pick(std::initializer_list<const char*> texts) {
        bool first = true;
        for (const char* t : texts) {
            click(item(t), first ? Qt::NoModifier : Qt::ControlModifier);
            first = false;
        }
    }
    const mGraphicLayerVectorFieldFlow* flow_at(int position) {
        return dynamic_cast<const mGraphicLayerVectorFieldFlow*>(
            layer->layers->graphics_layers[position].layer);
    }
};

TEST_F(ModelCreationTest, ContourRequestsRunTimeMajorAndARepeatMakesNone) {
    open();
    click(item("U wind"));
    select_rows(times(), {0, 1});
    select_rows(levels(), {0, 1, 2});
    create("Contour");
    std::vector<int> expected;
    for (int t = 0; t < 2; ++t)
        for (int k = 0; k < 3; ++k) expected.push_back(index(5, 100, t, k));
    std::vector<int> asked;
    for (const tagRecordedCall& c : layer->calls) {
        EXPECT_EQ(c.kind, "contour");
        asked.push_back(c.indices[0]);
    }
    EXPECT_EQ(asked, expected);
    EXPECT_EQ(sublayer_count(4), 6);
    EXPECT_EQ(repaints, 1);
    QAbstractItemModel* list = dialog->findChild<QListView*>("listView_graphicsLayers")->model();
    EXPECT_EQ(list->rowCount(), 6);
    // The contour entries get the upper-air analysis defaults and an unset isoline record.
    EXPECT_EQ(layer->last_oa.lon_end, _upperair_oa_param.lon_end);
    EXPECT_EQ(layer->last_oa.algorithm, _upperair_oa_param.algorithm);
    EXPECT_FALSE(layer->last_ia.initialised);
    EXPECT_TRUE(layer->last_ia.levels.empty());

    layer->calls.clear();
    create("Contour");
    EXPECT_TRUE(layer->calls.empty());
    EXPECT_EQ(sublayer_count(4), 6);
    EXPECT_EQ(repaints, 2);  // refreshed and repainted all the same
    EXPECT_EQ(list->rowCount(), 6);
}

// The model layer keeps the raster beside the new contour sub-layer (it replaces only a
// sub-layer of the same id and kind).
TEST_F(ModelCreationTest, ARasterDoesNotStopTheContourAskedFor) {
    open();
    click(item(QString::fromUtf8("温度")));
    create("Raster Image");
    EXPECT_EQ(call_kinds(), std::vector<std::string>({"raster"}));
    ASSERT_EQ(sublayer_count(13), 1);
    create("Raster Image");  // shown as raster already
    EXPECT_EQ(layer->calls.size(), 1u);
    create("Contour");
    EXPECT_EQ(call_kinds(), std::vector<std::string>({"raster", "contour"}));
    EXPECT_EQ(layer->calls.back().indices[0], index(2, 1, 0, 0));
    EXPECT_EQ(sublayer_count(13), 1);
    EXPECT_EQ(sublayer_count(4), 1);
}

// A field on a map projection (a Lambert dataset) makes no raster: the browser says why.
TEST_F(ModelCreationTest, ARasterOfAProjectedFieldIsRefusedWithItsReason) {
    make_layer();
    for (tagUniversalModelElement& e : layer->model.elements)
        for (tagUniversalModelTemporalData& t : e.times)
            for (micaps_data4& g : t.grids) g.projection = 1;
    open();
    click(item(QString::fromUtf8("温度")));
    create("Raster Image");
    EXPECT_EQ(call_kinds(), std::vector<std::string>({"raster"}));
    EXPECT_EQ(sublayer_count(13), 0);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith("No raster image of TMP: its grid lies on a map projection"))
        << warnings[0].toStdString();
    create("Contour");
    EXPECT_EQ(warnings.size(), 1) << "a contour of it is made without a word";
}

TEST_F(ModelCreationTest, VolumesAndIsosurfacesTakeEveryLevelOfEachTime) {
    open();
    click(item("V wind"));
    select_rows(times(), {0, 1});
    select_rows(levels(), {1});
    create("Volume Rendering");
    ASSERT_EQ(layer->calls.size(), 2u);
    for (int t = 0; t < 2; ++t) {
        EXPECT_EQ(layer->calls[t].kind, "volume");
        EXPECT_EQ(layer->calls[t].indices, std::vector<int>({index(6, 100, t, 0), 120}));
    }
    ASSERT_EQ(sublayer_count(120), 2);
    const mGraphicLayerVolume* volume =
        dynamic_cast<mGraphicLayerVolume*>(layer->layers->graphics_layers[0].layer);
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->modelData.grids.size(), 3u);
    create("Volume Rendering");
    EXPECT_EQ(layer->calls.size(), 2u);

    select_rows(times(), {1});
    create("Isosurface");
    ASSERT_EQ(layer->calls.size(), 3u);
    EXPECT_EQ(layer->calls[2].indices, std::vector<int>({index(6, 100, 1, 0), 121}));
    EXPECT_EQ(sublayer_count(121), 1);

    // A 2D element is asked for and gives nothing.
    click(item(QString::fromUtf8("温度")));
    create("Volume Rendering");
    EXPECT_EQ(layer->calls.size(), 4u);
    EXPECT_EQ(sublayer_count(120), 2);
}

TEST_F(ModelCreationTest, FlowSelectionsThatCannotMakeFlowLinesAreRefused) {
    struct Case {
        std::initializer_list<const char*> items;
        const char* warning;  // null: refused without a word
    } const cases[] = {
        {{"U wind", "V wind", "Vertical velocity", "Relative humidity"},
         "Please select 3 variables, you have selected 4."},
        {{"U wind", "V wind"}, "Please select 3 variables, you have selected 2."},
        {{"U wind", "V wind", "\xe6\xb8\xa9\xe5\xba\xa6"},
         "You have to select 3D variables, TMP is 2D."},
        {{"U wind", "Height", "V wind"},
         "The level type of selected variables has to be identical (100 != 105)."},
        {{"U wind", "V wind", "4D grid"}, nullptr},
    };
    open();
    for (const Case& c : cases) {
        warnings.clear();
        pick(c.items);
        create("Flow");
        if (c.warning) EXPECT_EQ(warnings, QStringList({c.warning}));
        else EXPECT_TRUE(warnings.isEmpty()) << warnings.join("|").toStdString();
        EXPECT_TRUE(layer->calls.empty());
        EXPECT_EQ(repaints, 0);
    }
}

TEST_F(ModelCreationTest, TheFlowWarningIsABoxTitledTalvora) {
    open();
    reset_dialog_seams();  // the real box
    pick({"U wind", "V wind"});
    QString title, text;
    QTimer::singleShot(0, [&] {
        QMessageBox* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        title = box->windowTitle();
        text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    create("Flow");
    EXPECT_EQ(title, "Talvora");
    EXPECT_EQ(text, "Please select 3 variables, you have selected 2.");
}

// The selection is read when the action runs: Shift+Down twice after a click on U selects
// U, V and W, as a click with Shift would.
TEST_F(ModelCreationTest, AKeyboardSelectionMakesOneFlowLayerPerTime) {
    open();
    click(item("U wind"));
    select_rows(times(), {0, 1});
    tree()->setFocus();
    QTest::keyClick(tree(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(tree(), Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_EQ(tree()->selectionModel()->selectedIndexes().size(), 3);
    create("Flow");
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("|").toStdString();
    ASSERT_EQ(layer->calls.size(), 2u);
    for (int t = 0; t < 2; ++t)
        EXPECT_EQ(
            layer->calls[t].indices,
            std::vector<int>({index(5, 100, t, 0), index(6, 100, t, 0), index(7, 100, t, 0), 100}));
    ASSERT_EQ(sublayer_count(123), 2);
    EXPECT_EQ(flow_at(1)->componentIndices[2], index(7, 100, 1, 0));
    EXPECT_EQ(repaints, 1);
    create("Flow");  // both shown already
    EXPECT_EQ(layer->calls.size(), 2u);
}

// (U, V, W) and (V, U, W) sum to one id; the second is a flow of other components all the same.
TEST_F(ModelCreationTest, TwoComponentTriplesOfEqualSumAreBothMade) {
    open();
    pick({"U wind", "V wind", "Vertical velocity"});
    create("Flow");
    pick({"V wind", "U wind", "Vertical velocity"});
    create("Flow");
    ASSERT_EQ(layer->calls.size(), 2u);
    EXPECT_EQ(layer->calls[1].indices[0], index(6, 100, 0, 0));
    ASSERT_EQ(sublayer_count(123), 2);
    EXPECT_EQ(layer->layers->graphics_layers[0].layer->id,
              layer->layers->graphics_layers[1].layer->id);
    EXPECT_EQ(flow_at(0)->componentIndices[0], index(5, 100, 0, 0));
    EXPECT_EQ(flow_at(1)->componentIndices[0], index(6, 100, 0, 0));
}

}  // namespace
