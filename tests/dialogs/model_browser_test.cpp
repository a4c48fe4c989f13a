// The model dataset browser: its tree, the times and levels of the picked element and the
// list of sub-layers, on the in-memory dataset of model_browser_fixture.h.
#include <QPushButton>
#include <QStandardItemModel>

#include "model_browser_fixture.h"

namespace {

// Drives the browser dialog as a user would, by opening it on the fixture's dataset, clicking tree
// items and reading back the two lists, the button and the calls the layer recorded. Common
// indices tie the parts together: index() builds one from element id, level type, time and level,
// and the same number is expected as the user data of a tree item. Tests that need sub-layers add
// them after make_layer and before open, because what the dialog picks and lists on opening is
// under test. The others call open directly.
class ModelBrowserTest : public ModelBrowserFixture {};

// Reads column 0 of the direct children in model order. An invalid parent gives the top-level
// rows.
QStringList child_texts(QAbstractItemModel* m, const QModelIndex& parent) {
    QStringList texts;
    for (int r = 0; r < m->rowCount(parent); ++r) texts << m->index(r, 0, parent).data().toString();
    return texts;
}

TEST_F(ModelBrowserTest, TheTreeHoldsTheElementsByDimensionDerivedFirst) {
    open();
    QAbstractItemModel* m = tree()->model();
    // Asserted, not just expected, since the three branch indexes below are taken by row number.
    ASSERT_EQ(child_texts(m, QModelIndex()), QStringList({"2D grid", "3D grid", "4D grid"}));
    const QModelIndex two = m->index(0, 0), three = m->index(1, 0), four = m->index(2, 0);
    EXPECT_EQ(child_texts(m, two),
              QStringList({QString::fromUtf8("温度 @ surface")}));  // GBK long name
    EXPECT_EQ(child_texts(m, three), QStringList({"Height @ heightAboveGround"}));
    const QStringList fourD = child_texts(m, four);
    ASSERT_EQ(fourD.size(), 5);
    EXPECT_EQ(fourD, QStringList({"Derived", "U wind @ isobaricInhPa", "V wind @ isobaricInhPa",
                                  "Vertical velocity @ isobaricInhPa",
                                  "Relative humidity @ isobaricInhPa"}));
    // The dimension branches open expanded, while the nested "Derived" branch starts collapsed.
    for (const QModelIndex& branch : {two, three, four}) EXPECT_TRUE(tree()->isExpanded(branch));
    const QModelIndex derived = m->index(0, 0, four);
    EXPECT_FALSE(tree()->isExpanded(derived));

    // The placeholders in model order, each named after its element, under "Derived".
    QStringList expected;
    // Built from the layer's own model, so the check follows the dataset's order and names.
    for (const tagUniversalModelElement& e : layer->model.elements)
        if (e.derived) expected << QString("%1 @ %2").arg(e.long_name, e.level_type_name);
    // Two empty lists would compare equal and prove nothing.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(child_texts(m, derived), expected);

    // Element items carry their common index (time and level 0), branches none; tool tips repeat
    // the text.
    const QModelIndex u = m->index(1, 0, four);
    // Row 0 of the 4D branch is "Derived", so U wind sits at row 1. Its index is element 5 on
    // level type 100.
    EXPECT_EQ(u.data(Qt::UserRole).toInt(), index(5, 100, 0, 0));
    EXPECT_EQ(u.data(Qt::ToolTipRole).toString(), u.data().toString());
    EXPECT_EQ(m->index(0, 0, derived).data(Qt::UserRole).toInt(),
              index(layer->model.elements[6].id, 100, 0, 0));
    // A missing value would read as 0 through toInt, which is also a possible time or level
    // position, so a branch has to hold a negative number explicitly.
    EXPECT_LT(four.data(Qt::UserRole).toInt(), 0);
    EXPECT_LT(derived.data(Qt::UserRole).toInt(), 0);

    // No sub-layers: nothing picked, empty lists.
    EXPECT_TRUE(tree()->selectionModel()->selectedIndexes().isEmpty());
    EXPECT_EQ(times()->count(), 0);
    EXPECT_EQ(levels()->count(), 0);
    // The picture is written for viewing and is not compared with anything.
    dialog->grab().save(QString::fromStdString(dialog_output_dir() + "/model_browser_tree.png"));
}

TEST_F(ModelBrowserTest, TimesReadAsPeriodsAndLevelsWithTheirUnit) {
    open();
    click(item("U wind"));
    // The first time covers six hours and reads as start and end; the second is a single moment.
    EXPECT_EQ(rows(times()),
              QStringList({"2012-06-01_00:00:00 - 2012-06-01_06:00:00", "2012-06-01_12:00:00"}));
    EXPECT_EQ(rows(levels()), QStringList({"500 hPa", "700 hPa", "850 hPa"}));
    // The user data of a row is its position in the element's times or levels, here 1 for the
    // second time and 2 for 850 hPa.
    EXPECT_EQ(times()->item(1)->data(Qt::UserRole).toInt(), 1);
    EXPECT_EQ(levels()->item(2)->data(Qt::UserRole).toInt(), 2);
    EXPECT_TRUE(times()->isEnabled());
    EXPECT_TRUE(levels()->isEnabled());
    EXPECT_EQ(selected_rows(times()), std::vector<int>({0}));
    EXPECT_EQ(selected_rows(levels()), std::vector<int>({0}));

    // One time and one level: single rows, selected, lists disabled, creation possible.
    click(item(QString::fromUtf8("温度")));
    EXPECT_EQ(rows(times()), QStringList({"2012-06-01_06:00:00"}));
    // The text is the value, a blank and the unit, so an empty unit leaves the trailing blank.
    EXPECT_EQ(rows(levels()), QStringList({"0 "}));
    EXPECT_FALSE(times()->isEnabled());
    EXPECT_FALSE(levels()->isEnabled());
    EXPECT_EQ(selected_rows(times()), std::vector<int>({0}));
    EXPECT_EQ(selected_rows(levels()), std::vector<int>({0}));
    QPushButton* create_button = dialog->findChild<QPushButton*>("pushButton_createLayer");
    EXPECT_TRUE(create_button->isEnabled());
    // The level row stays selected here; losing the time alone is enough to disable creation.
    times()->clearSelection();
    EXPECT_FALSE(create_button->isEnabled());
}

TEST_F(ModelBrowserTest, BranchAndDerivedItemsClearBothLists) {
    open();
    for (const char* branch : {"4D grid", "Derived", "2D grid"}) {
        // Each round first fills the lists from U wind, as lists that were empty already would
        // pass without being cleared.
        click(item("U wind"));
        ASSERT_EQ(times()->count(), 2);
        click(item(branch));
        EXPECT_EQ(times()->count(), 0) << branch;
        EXPECT_EQ(levels()->count(), 0) << branch;
        // The menu action runs with a branch picked and must reach the layer with no request.
        create("Contour");
        EXPECT_TRUE(layer->calls.empty()) << branch;
    }
}

// The times row of the later of two sub-layers of one element is current and selected.
TEST_F(ModelBrowserTest, TheLastSubLayerOfTheElementPicksTheRows) {
    // The pair 5 then 3 expects row 3, which shows that the order of creation decides and not the
    // larger time.
    struct Case {
        int first_time, second_time, row;
    } const cases[] = {{3, 5, 5}, {3, 0, 0}, {5, 3, 3}};
    for (const Case& c : cases) {
        make_layer();
        ASSERT_TRUE(
            layer->CreateGraphicsLayer(index(14, 100, c.first_time, 0), obj_analysis_param(), {}));
        ASSERT_TRUE(
            layer->CreateGraphicsLayer(index(14, 100, c.second_time, 0), obj_analysis_param(), {}));
        open();
        // The dialog has found the element by itself; nothing has been clicked yet.
        EXPECT_EQ(tree()->currentIndex(), item("Relative humidity"))
            << c.first_time << ", " << c.second_time;
        EXPECT_EQ(times()->count(), 6);
        EXPECT_EQ(times()->currentRow(), c.row);
        EXPECT_EQ(selected_rows(times()), std::vector<int>({c.row}));
        EXPECT_EQ(selected_rows(levels()), std::vector<int>({0}));
        // A click on the element gives the same rows.
        click(item("U wind"));
        click(item("Relative humidity"));
        EXPECT_EQ(selected_rows(times()), std::vector<int>({c.row}));
    }
}

TEST_F(ModelBrowserTest, ADerivedFirstSubLayerPicksNothing) {
    make_layer();
    ASSERT_TRUE(layer->CreateGraphicsLayer(index(11, 100, 0, 0), obj_analysis_param(),
                                           {}));  // derived wind
    // This ordinary sub-layer has time 1 and level 2, so rows would show up if the browser went on
    // past the derived one.
    ASSERT_TRUE(layer->CreateGraphicsLayer(index(5, 100, 1, 2), obj_analysis_param(), {}));
    // The case only holds if the derived wind really stands first.
    ASSERT_EQ(layer->layers->graphics_layers[0].layer_type, 11);
    open();
    EXPECT_TRUE(tree()->selectionModel()->selectedIndexes().isEmpty());
    EXPECT_EQ(times()->count(), 0);
    EXPECT_EQ(levels()->count(), 0);
    create("Contour");
    EXPECT_TRUE(layer->calls.empty());
}

TEST_F(ModelBrowserTest, SubLayersListedInTheirColourOrGreyWhenHidden) {
    make_layer();
    ASSERT_TRUE(layer->CreateGraphicsLayer(index(5, 100, 0, 0), obj_analysis_param(), {}));
    ASSERT_TRUE(layer->CreateGraphicsLayer(index(5, 100, 0, 1), obj_analysis_param(), {}));
    // Hidden before the dialog opens, so the list is built with one visible and one hidden entry.
    layer->layers->graphics_layers[1].visible = false;
    open();
    QListView* list = dialog->findChild<QListView*>("listView_graphicsLayers");
    QAbstractItemModel* m = list->model();
    ASSERT_EQ(m->rowCount(), 2);
    for (int r = 0; r < 2; ++r) {
        const mGraphicLayer* sub = layer->layers->graphics_layers[r].layer;
        EXPECT_EQ(m->index(r, 0).data().toString().toStdString(), sub->name());
    }
    // The sub-layer's colour with its top byte set to full alpha.
    const QColor own(QRgb(layer->layers->graphics_layers[0].layer->color() | 0xff000000u));
    EXPECT_EQ(m->index(0, 0).data(Qt::ForegroundRole).value<QBrush>().color(), own);
    EXPECT_EQ(m->index(1, 0).data(Qt::ForegroundRole).value<QBrush>().color(),
              QColor(0x80, 0x80, 0x80));
    // QIcon has no equality operator, so icons are compared as images drawn at 24 pixels.
    auto picture = [](const QIcon& icon) { return icon.pixmap(24).toImage(); };
    const QImage filled = picture(QIcon(":/images/stock-dnd.png")),
                 empty = picture(QIcon(":/images/stock-dnd-empty.png"));
    // A resource that failed to load would give null images, and two of those compare equal. The
    // next check makes sure the two icons can be told apart.
    ASSERT_FALSE(filled.isNull());
    EXPECT_NE(filled, empty);
    EXPECT_EQ(picture(m->index(0, 0).data(Qt::DecorationRole).value<QIcon>()), filled);
    EXPECT_EQ(picture(m->index(1, 0).data(Qt::DecorationRole).value<QIcon>()), empty);
    dialog->grab().save(QString::fromStdString(dialog_output_dir() + "/model_browser_layers.png"));
}

}  // namespace
