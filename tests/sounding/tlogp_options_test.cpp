// The soundings window's options pane on its own (no display tabs): what each control writes
// into the diagram, what it refuses, and what it reads back from a diagram handed over.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeWidget>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include "sounding/TlogpOptionsWidget.h"
#include "sounding/mGraphicTlogp.h"
#include "sounding/sounding_panes_support.h"

namespace {

// QApplication keeps a reference to argc and goes on using argv for its whole lifetime, so both
// have static storage here. The array ends in a null pointer, as the one passed to main does.
int g_argc = 1;
char g_arg0[] = "tlogp_options_test";
char* g_argv[] = {g_arg0, nullptr};

// Fixture with a fresh diagram for each test. The pane is not made in SetUp: a test calls build()
// itself, so it can first change the diagram the pane will read.
class TlogpOptions : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Qt allows one application object per process, and widgets need it before they are
        // constructed. It is not deleted, so it outlives each test's pane.
        if (!QApplication::instance()) new QApplication(g_argc, g_argv);
    }
    void SetUp() override {
        // The chooser is a process-wide function that a test may replace through the returned
        // reference. It is saved here so that TearDown can put it back before the next test.
        savedChooser = tlogp_color_chooser();
        diagram.reset(new mGraphicTlogp(two_station_soundings()));
    }
    void TearDown() override {
        // The pane goes first because it was given a raw pointer to the diagram, which is
        // destroyed later with the fixture.
        pane.reset();
        tlogp_color_chooser() = savedChooser;
    }
    void build() {
        pane.reset(new TlogpOptionsWidget(diagram.get(), nullptr, nullptr));
        // Showing the pane and letting pending events run gives the widgets their real geometry.
        // The simulated clicks and the width checks depend on it.
        pane->show();
        QApplication::processEvents();
    }
    template <class T>
    T* child(const char* name) const {
        T* w = pane->findChild<T*>(name);
        // The failure is recorded but does not stop the test. A wrong object name or widget type
        // still returns null to the caller, and the message gives the name looked for.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Finds a profile box by its visible text. Boxes named "checkBox_..." belong to the other page
    // and are skipped, so an equal caption there could not be picked by mistake.
    QCheckBox* profileBox(const QString& text) const {
        for (QCheckBox* box : pane->findChildren<QCheckBox*>())
            if (box->text() == text && !box->objectName().startsWith("checkBox_")) return box;
        ADD_FAILURE() << "no box " << text.toStdString();
        return nullptr;
    }
    // Groups need their own lookup because a title and a box text can be the same: "Potential
    // temperature" is both a group and one of its members.
    QGroupBox* profileGroup(const QString& title) const {
        for (QGroupBox* group : pane->findChildren<QGroupBox*>())
            if (group->title() == title) return group;
        ADD_FAILURE() << "no group " << title.toStdString();
        return nullptr;
    }
    // A mouse click on the check mark of a tree item.
    void clickCheckOf(int item) {
        // The click goes through the view's own mouse handling instead of setCheckState(), so the
        // item toggles as it does for a user. The argument is the index of a top-level item.
        QTreeWidget* tree = pane->elementTree();
        QTreeWidgetItem* it = tree->topLevelItem(item);
        QStyleOptionViewItem option;
        option.initFrom(tree->viewport());
        option.rect = tree->visualItemRect(it);
        // The style reserves room for a check mark only if the option says the item has one.
        // Without this flag there would be no usable rectangle to click.
        option.features =
            QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.text = it->text(0);
        const QRect mark =
            tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree);
        // visualItemRect() gives viewport coordinates, so the mark's centre is in them too and the
        // event has to go to the viewport, not to the tree.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, mark.center());
    }
    std::function<QColor(const QColor&)> savedChooser;
    std::unique_ptr<mGraphicTlogp> diagram;
    // Declared after the diagram, so even without TearDown it would be destroyed before the
    // diagram it points to.
    std::unique_ptr<TlogpOptionsWidget> pane;
};

// Compares raw bytes, so a change to any field is noticed without listing the fields here. Padding
// bytes count as well, which suits comparing a struct with its own earlier copy.
bool sameElement(const tlogpGraphicsElementProperties& a, const tlogpGraphicsElementProperties& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The pane shows a stored colour as the button's palette colour, so reading the palette tells what
// the user sees.
QColor faceOf(const QPushButton* button) { return button->palette().color(QPalette::Button); }

// Filling controls can fire the same change signals as a user's edit. If those were written back,
// the diagram would lose values that a control cannot show, such as width 7, so the elements and
// the flag are compared with copies taken before build().
TEST_F(TlogpOptions, BuildingThePaneLeavesTheDiagramAndShowsItsValues) {
    // Values the defaults do not have, one width outside the combo's 1 to 4.
    diagram->param[TLOGP_DRY_ADIABAT].lineWidth = 4;
    diagram->param[TLOGP_WET_ADIABAT].lineStyle = 2;
    diagram->param[TLOGP_STATUS].lineWidth = 7;
    // Style 5 is not the value behind either of the two combo entries (1 and 2), yet the pane is
    // expected to show it as "Dashed" and to leave the 5 in the diagram.
    diagram->param[TLOGP_ISO_HUMIDITY].lineStyle = 5;
    const tagGraphicTlogpParam before = diagram->param;
    const int flagBefore = diagram->show_flag;
    build();
    for (int e = 0; e < TLOGP_ELEMENT_COUNT; ++e)
        EXPECT_TRUE(sameElement(diagram->param[e], before[e])) << e;
    EXPECT_EQ(diagram->show_flag, flagBefore);
    EXPECT_EQ(pane->count(), 2);
    EXPECT_EQ(pane->currentIndex(), 0);
    EXPECT_EQ(pane->propertyStack()->count(), 8);
    EXPECT_EQ(pane->propertyStack()->currentIndex(), 0);

    EXPECT_EQ(child<QLineEdit>("lineEdit_coordXMin")->text(), "-80");
    EXPECT_EQ(child<QLineEdit>("lineEdit_coordXMax")->text(), "40");
    EXPECT_EQ(child<QLineEdit>("lineEdit_coordYMin")->text(), "200");
    EXPECT_EQ(child<QLineEdit>("lineEdit_coordYMax")->text(), "1060");
    EXPECT_EQ(child<QComboBox>("comboBox_dryadiabatLineWidth")->currentText(), "4");
    EXPECT_EQ(child<QComboBox>("comboBox_wetadiabatLineStyle")->currentText(), "Dashed");
    EXPECT_EQ(child<QComboBox>("comboBox_statusLineWidth")->currentIndex(), -1)
        << "width 7 has no item";
    EXPECT_EQ(child<QComboBox>("comboBox_isoSpechumidLineStyle")->currentText(), "Dashed")
        << "as it is drawn";
    EXPECT_EQ(child<QComboBox>("comboBox_stratumLineWidth")->count(), 4);
    EXPECT_EQ(child<QComboBox>("comboBox_stratumLineStyle")->count(), 2);
    // The stratum page shows the dew-point curve's colour. TLOGP_STRAT has its own, 0xff0000ff,
    // which would appear as blue here.
    EXPECT_EQ(faceOf(child<QPushButton>("pushButton_stratumLineColor")), QColor(0x00, 0xb0, 0x50))
        << "element 6";
    EXPECT_EQ(faceOf(child<QPushButton>("pushButton_coordForeColor")), QColor(0x40, 0x40, 0x40));
    EXPECT_EQ(faceOf(pane->specialHeightColorButton()), QColor(0x70, 0x30, 0xa0));
    for (QPushButton* button : pane->findChildren<QPushButton*>()) {
        EXPECT_EQ(button->style(), pane->colorButtonStyle());
        EXPECT_TRUE(button->text().isEmpty());
    }
    // Tree checks equal the default visibilities: grid and wind hidden, the others shown.
    const char* texts[8] = {"Coordinate", "Dry Adiabat", "Wet Adiabat", "Specific Humidity",
                            "Status",     "Stratum",     "Wind",        "Special Height"};
    const bool checked[8] = {false, true, true, true, true, true, false, true};
    ASSERT_EQ(pane->elementTree()->topLevelItemCount(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(pane->elementTree()->topLevelItem(i)->text(0), texts[i]);
        // A partially checked item counts as not checked. "Stratum" stands for two curves, so true
        // at index 5 means that both are visible.
        EXPECT_EQ(pane->elementTree()->topLevelItem(i)->checkState(0) == Qt::Checked, checked[i])
            << texts[i];
    }
    // Increment and outside-diagram have no effect: greyed.
    EXPECT_FALSE(child<QLineEdit>("lineEdit_dryadiabatIncrement")->isEnabled());
    EXPECT_EQ(child<QLineEdit>("lineEdit_wetadiabatIncrement")->text(), "20");
    EXPECT_FALSE(child<QCheckBox>("checkBox_showOutsideDiagram")->isEnabled());
}

// The form's boxes were sized for a narrower font: no text of the property pages is cut.
TEST_F(TlogpOptions, EveryTextFitsItsBox) {
    build();
    QWidget* pages = pane->propertyStack();
    const QFontMetrics metrics(pages->font());
    // A lower bound on the font size, so that the texts cannot be made to fit merely by shrinking
    // them until they are hard to read.
    EXPECT_GE(pages->font().pointSizeF(), 7.0);
    for (QLabel* label : pages->findChildren<QLabel*>())
        EXPECT_LE(metrics.horizontalAdvance(label->text()), label->width())
            << label->text().toStdString();
    // The 16 pixels are an allowance for the check mark, which takes its width from the same box
    // as the text.
    for (QCheckBox* box : pages->findChildren<QCheckBox*>())
        EXPECT_LE(metrics.horizontalAdvance(box->text()) + 16, box->width())
            << box->text().toStdString();
    // A combo's size hint already includes its frame and arrow as well as its items, so no
    // allowance is added.
    for (QComboBox* combo : pages->findChildren<QComboBox*>())
        EXPECT_GE(combo->width(), combo->sizeHint().width()) << combo->objectName().toStdString();
}

TEST_F(TlogpOptions, TreeChecksShowAndHideTheirElements) {
    build();
    QTreeWidget* tree = pane->elementTree();
    // One item can control more than one element: this click must hide both the stratum and its
    // dew-point curve, while the status curve, which has an item of its own, stays visible.
    clickCheckOf(5);  // "Stratum"
    EXPECT_EQ(tree->topLevelItem(5)->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(diagram->param[TLOGP_STRAT].visible);
    EXPECT_FALSE(diagram->param[TLOGP_STRAT_DEW_POINT].visible);
    EXPECT_TRUE(diagram->param[TLOGP_STATUS].visible);
    clickCheckOf(5);
    EXPECT_TRUE(diagram->param[TLOGP_STRAT].visible);
    EXPECT_TRUE(diagram->param[TLOGP_STRAT_DEW_POINT].visible);
    clickCheckOf(6);  // "Wind", unchecked at first
    EXPECT_TRUE(diagram->param[TLOGP_WIND].visible);
    clickCheckOf(6);
    EXPECT_FALSE(diagram->param[TLOGP_WIND].visible);
    // The current item picks the property page.
    tree->setCurrentItem(tree->topLevelItem(4));
    EXPECT_EQ(pane->propertyStack()->currentWidget()->objectName(), "propertyStatus");
    // "Coordinate" and "Show Grid" both stand for the grid and follow each other.
    clickCheckOf(0);
    // The link is tested in both directions. A click in the tree must show the grid and tick the
    // box, then a click on the box must hide the grid and clear the tree item.
    EXPECT_TRUE(diagram->param[TLOGP_GRID].visible);
    EXPECT_TRUE(child<QCheckBox>("checkBox_coordShowGrid")->isChecked());
    child<QCheckBox>("checkBox_coordShowGrid")->click();
    EXPECT_FALSE(diagram->param[TLOGP_GRID].visible);
    EXPECT_EQ(tree->topLevelItem(0)->checkState(0), Qt::Unchecked);
}

// For each row, the expected state is a copy of the current one with a single field replaced.
// Comparing all elements then shows both a missing change and a stray one.
TEST_F(TlogpOptions, WidthAndStyleCombosChangeOnlyTheirOwnValue) {
    build();
    struct Case {
        const char* combo;
        int index;
        int element;
        bool width;  // else style
    };
    const Case cases[] = {{"comboBox_statusLineStyle", 1, TLOGP_STATUS, false},
                          {"comboBox_statusLineWidth", 2, TLOGP_STATUS, true},
                          {"comboBox_stratumLineWidth", 3, TLOGP_STRAT_DEW_POINT, true},
                          {"comboBox_dryadiabatLineStyle", 1, TLOGP_DRY_ADIABAT, false},
                          {"comboBox_wetadiabatLineWidth", 0, TLOGP_WET_ADIABAT, true},
                          {"comboBox_isoSpechumidLineStyle", 0, TLOGP_ISO_HUMIDITY, false}};
    for (const Case& c : cases) {
        // Copied anew for each row, because the changes of earlier rows stay in the diagram.
        tagGraphicTlogpParam want = diagram->param;
        // Item index and stored value differ by one for widths and styles alike: index 2 of the
        // width combo means width 3, index 1 of the style combo means style 2.
        if (c.width) want[c.element].lineWidth = c.index + 1;
        else want[c.element].lineStyle = c.index + 1;
        // Qt signals a change only when the index differs from the current one, so a new row
        // should pick an index that the combo does not already show.
        child<QComboBox>(c.combo)->setCurrentIndex(c.index);
        for (int e = 0; e < TLOGP_ELEMENT_COUNT; ++e)
            EXPECT_TRUE(sameElement(diagram->param[e], want[e])) << c.combo << ", element " << e;
    }
    // The first two rows again, with the results as plain numbers, so the check does not rest on
    // the index arithmetic used in the loop.
    EXPECT_EQ(diagram->param[TLOGP_STATUS].lineStyle, 2) << "\"Dashed\"";
    EXPECT_EQ(diagram->param[TLOGP_STATUS].lineWidth, 3) << "\"3\"";
}

TEST_F(TlogpOptions, ColourButtonsStoreTheChosenColourWithoutAlpha) {
    build();
    struct Case {
        QPushButton* button;
        // Points into the diagram itself, so the test sees what the click stored. The pointers
        // stay valid because the diagram is not replaced during the test.
        unsigned int* target;
    };
    const Case cases[] = {
        {child<QPushButton>("pushButton_coordBkgColor"), &diagram->colorBackground},
        {child<QPushButton>("pushButton_coordForeColor"), &diagram->colorFigure},
        {child<QPushButton>("pushButton_dryadiabatLineColor"),
         &diagram->param[TLOGP_DRY_ADIABAT].color},
        {child<QPushButton>("pushButton_wetadiabatLineColor"),
         &diagram->param[TLOGP_WET_ADIABAT].color},
        {child<QPushButton>("pushButton_isoSpechumidLineColor"),
         &diagram->param[TLOGP_ISO_HUMIDITY].color},
        {child<QPushButton>("pushButton_statusLineColor"), &diagram->param[TLOGP_STATUS].color},
        {child<QPushButton>("pushButton_stratumLineColor"),
         &diagram->param[TLOGP_STRAT_DEW_POINT].color},
        {child<QPushButton>("pushButton_windColor"), &diagram->param[TLOGP_WIND].color},
        {pane->specialHeightColorButton(), &diagram->param[TLOGP_SPECIAL_HEIGHT].color},
    };
    // Each button is clicked three times: cancelled, pure black, then a half-transparent colour.
    // Black comes second because it is the colour most easily confused with a cancelled choice.
    for (const Case& c : cases) {
        const unsigned int before = *c.target;
        QColor offered;
        // Stands in for the colour dialog and records the colour offered to it. It captures a
        // local of this loop pass by reference and is replaced before that local goes away.
        tlogp_color_chooser() = [&](const QColor& initial) {
            offered = initial;
            // A default QColor is invalid but still reports red, green and blue as 0. The pane
            // must therefore test validity, not the colour value, to tell a cancel from black.
            return QColor();  // cancelled
        };
        c.button->click();
        // The stored number is split into its red, green and blue bytes and the top byte is
        // ignored: 0xff0000ff would be offered as (0, 0, 255).
        EXPECT_EQ(offered,
                  QColor(int(before >> 16 & 0xff), int(before >> 8 & 0xff), int(before & 0xff)))
            << "the chooser starts from the face colour";
        EXPECT_EQ(*c.target, before) << "cancelled: nothing changed";
        tlogp_color_chooser() = [](const QColor&) { return QColor(0, 0, 0); };
        c.button->click();
        EXPECT_EQ(*c.target, 0u) << "pure black, alpha byte zero";
        EXPECT_EQ(faceOf(c.button), QColor(0, 0, 0));
        tlogp_color_chooser() = [](const QColor&) { return QColor(0x12, 0x34, 0x56, 0x80); };
        c.button->click();
        // The alpha 0x80 must be dropped. Storing the result of rgba() would give 0x80123456, and
        // rgb() would give 0xff123456.
        EXPECT_EQ(*c.target, 0x123456u);
    }
    EXPECT_EQ(diagram->param[TLOGP_STRAT].color, 0xff0000ffu)
        << "the stratum page edits the dew-point curve";
}

TEST_F(TlogpOptions, AxisTypingAppliesOnlyNumbersTheScaleAccepts) {
    // Starts from -30 instead of the default -80, otherwise the final typed value would equal the
    // old one and prove nothing. It is set before build() so that the pane reads it.
    ASSERT_TRUE(diagram->setMinTemp(-30));
    build();
    QLineEdit* xMin = child<QLineEdit>("lineEdit_coordXMin");
    EXPECT_EQ(xMin->text(), "-30");
    xMin->setFocus();
    xMin->selectAll();
    QTest::keyClick(xMin, Qt::Key_Delete);
    EXPECT_EQ(diagram->t_min, -30.0f) << "an empty field applies nothing";
    EXPECT_TRUE(xMin->property("invalid").toBool());
    // Each key is applied at once. "-" is no number, so -30 stays and the field is marked. "-8" is
    // a valid minimum below the maximum of 40 and is taken, and "-80" then replaces it.
    const float expected[3] = {-30, -8, -80};
    const char* keys = "-80";
    for (int k = 0; k < 3; ++k) {
        QTest::keyClick(xMin, keys[k]);
        EXPECT_EQ(diagram->t_min, expected[k]) << "after " << xMin->text().toStdString();
        EXPECT_EQ(xMin->property("invalid").toBool(), k == 0);
    }
    EXPECT_FALSE(xMin->property("invalid").toBool());
    EXPECT_TRUE(xMin->toolTip().isEmpty());
}

TEST_F(TlogpOptions, RefusedAxisTextsMarkTheFieldAndKeepTheDiagram) {
    build();
    struct Case {
        const char* edit;
        const char* text;
    };
    // The rows cover empty and non-numeric text, non-finite numbers, a value too large for a float
    // (1e40), pressures of zero or below, trailing letters, and bounds on the wrong side of the
    // other end, such as a minimum of 50 with a maximum of 40.
    const Case refused[] = {{"lineEdit_coordXMin", ""},     {"lineEdit_coordXMin", "-"},
                            {"lineEdit_coordXMin", "abc"},  {"lineEdit_coordXMin", "50"},
                            {"lineEdit_coordXMin", "nan"},  {"lineEdit_coordXMax", "inf"},
                            {"lineEdit_coordXMax", "1e40"}, {"lineEdit_coordXMax", "-90"},
                            {"lineEdit_coordYMin", "0"},    {"lineEdit_coordYMin", "-5"},
                            {"lineEdit_coordYMin", "1100"}, {"lineEdit_coordYMax", "0"},
                            {"lineEdit_coordYMax", "150"},  {"lineEdit_coordYMax", "10abc"}};
    for (const Case& c : refused) {
        QLineEdit* edit = child<QLineEdit>(c.edit);
        // The whole text at once (as a paste): typed key by key, a prefix may be a sound value.
        edit->setText(c.text);
        // setText() does not emit textEdited, which Qt keeps for changes made by the user, so the
        // signal is sent by hand.
        emit edit->textEdited(c.text);
        EXPECT_TRUE(edit->property("invalid").toBool()) << c.edit << " \"" << c.text << "\"";
        EXPECT_FALSE(edit->toolTip().isEmpty());
        // All four bounds are checked for each row, whichever field was edited, so a refused text
        // cannot shift another end of the axes unnoticed.
        EXPECT_EQ(diagram->t_min, -80.0f) << c.text;
        EXPECT_EQ(diagram->t_max, 40.0f) << c.text;
        EXPECT_EQ(diagram->p_min_lower, 200.0f) << c.text;
        EXPECT_EQ(diagram->p_max_lower, 1060.0f) << c.text;
        // The grid spacing must stay a usable step too: zero, a negative number or NaN here would
        // mean that a refused value had got into the scale.
        EXPECT_TRUE(std::isfinite(diagram->gridspace_x) && diagram->gridspace_x > 0) << c.text;
        EXPECT_TRUE(std::isfinite(diagram->gridspace_y) && diagram->gridspace_y > 0) << c.text;
        // Leaving the field shows the diagram's value again.
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_FALSE(edit->property("invalid").toBool());
        EXPECT_NE(edit->text(), c.text);
    }
    // After all the refusals, the field must still accept a good value and lose its mark.
    QLineEdit* yMin = child<QLineEdit>("lineEdit_coordYMin");
    yMin->selectAll();
    QTest::keyClicks(yMin, "300");
    EXPECT_EQ(diagram->p_min_lower, 300.0f);
    EXPECT_FALSE(yMin->property("invalid").toBool());
}

TEST_F(TlogpOptions, SkewAndFoldBoxesWriteTheDiagram) {
    build();
    QCheckBox* skew = child<QCheckBox>("checkBox_coordSkewAbscissa");
    skew->click();
    EXPECT_TRUE(diagram->skewAbscissa);
    skew->click();
    EXPECT_FALSE(diagram->skewAbscissa);
    // A skewed range left of nothing is refused by the diagram: the box stays as the diagram is.
    ASSERT_TRUE(diagram->setMaxTemp(-25));
    // The click itself ticks the box before the diagram refuses, so the pane has to untick it
    // again. Both the diagram and the box are checked for that reason.
    skew->click();
    EXPECT_FALSE(diagram->skewAbscissa);
    EXPECT_FALSE(skew->isChecked());
    child<QCheckBox>("checkBox_coordFoldOrdinate")->click();
    EXPECT_TRUE(diagram->foldOrdinate);
}

TEST_F(TlogpOptions, AHandedOverDiagramFillsEveryControl) {
    build();
    // A local object, destroyed when the test body ends and thus before TearDown runs. That is why
    // the pane is detached and deleted at the end of this test.
    mGraphicTlogp other(two_station_soundings());
    ASSERT_TRUE(other.setMinTemp(-60));
    ASSERT_TRUE(other.setLowerPressure(1000));
    other.skewAbscissa = true;
    other.foldOrdinate = true;
    other.colorBackground = 0xff000000;
    other.param[TLOGP_STATUS].color = 0x00ff00;
    other.param[TLOGP_STATUS].lineStyle = 2;
    other.param[TLOGP_STRAT_DEW_POINT].lineWidth = 1;
    other.param[TLOGP_WIND].visible = true;
    // Hides one of the two curves behind "Stratum" while the other stays visible, which should
    // give the item its partial check.
    other.param[TLOGP_STRAT].visible = false;
    other.show_flag = TLOGP_SHOW_THETA_SE | TLOGP_SHOW_THETA_SES;  // as a restored session gives
    const tagGraphicTlogpParam before = other.param;
    pane->setTlogpGraphics(&other);
    for (int e = 0; e < TLOGP_ELEMENT_COUNT; ++e)
        EXPECT_TRUE(sameElement(other.param[e], before[e])) << e;
    EXPECT_EQ(other.show_flag, TLOGP_SHOW_THETA_SE | TLOGP_SHOW_THETA_SES)
        << "reading back writes nothing";
    EXPECT_EQ(child<QLineEdit>("lineEdit_coordXMin")->text(), "-60");
    EXPECT_EQ(child<QLineEdit>("lineEdit_coordYMax")->text(), "1000");
    EXPECT_TRUE(child<QCheckBox>("checkBox_coordSkewAbscissa")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("checkBox_coordFoldOrdinate")->isChecked());
    EXPECT_EQ(faceOf(child<QPushButton>("pushButton_coordBkgColor")), QColor(0, 0, 0));
    EXPECT_EQ(faceOf(child<QPushButton>("pushButton_statusLineColor")), QColor(0, 255, 0));
    EXPECT_EQ(child<QComboBox>("comboBox_statusLineStyle")->currentText(), "Dashed");
    EXPECT_EQ(child<QComboBox>("comboBox_stratumLineWidth")->currentText(), "1");
    EXPECT_EQ(pane->elementTree()->topLevelItem(6)->checkState(0), Qt::Checked);
    EXPECT_EQ(pane->elementTree()->topLevelItem(5)->checkState(0), Qt::PartiallyChecked)
        << "one of two curves";
    // A group is ticked as soon as one of its members is shown. Here two members are on and plain
    // potential temperature is off, so the group is checked while the box of the same name is not.
    EXPECT_TRUE(profileGroup("Potential temperature")->isChecked());
    EXPECT_FALSE(profileBox("Potential temperature")->isChecked());
    EXPECT_TRUE(profileBox("Pseudo-equivalent potential temperature")->isChecked());
    EXPECT_TRUE(profileBox("Saturate pseudo-equivalent potential temperature")->isChecked());
    EXPECT_FALSE(profileGroup("Amoisture")->isChecked());
    // Edits now go to the new diagram.
    child<QComboBox>("comboBox_statusLineWidth")->setCurrentIndex(3);
    // Index 3 becomes width 4 in the new diagram, while the first one keeps its 2, which shows
    // that the pane no longer writes to it.
    EXPECT_EQ(other.param[TLOGP_STATUS].lineWidth, 4);
    EXPECT_EQ(diagram->param[TLOGP_STATUS].lineWidth, 2);
    // The page shown for the physics tab reads the flag again.
    other.show_flag = TLOGP_SHOW_TW;
    // The flag was just assigned directly, which tells the pane nothing. Selecting the page is
    // what makes it read the flag again.
    pane->setCurrentPage(1);
    EXPECT_EQ(pane->currentPage(), 1);
    EXPECT_TRUE(profileBox("Wetbulb temperature")->isChecked());
    EXPECT_FALSE(profileGroup("Potential temperature")->isChecked());
    pane->setCurrentPage(2);
    EXPECT_EQ(pane->currentPage(), 1) << "the strata tab has no page of its own";
    // Detaches the pane from the local diagram, then deletes it while that diagram still exists.
    // This also checks that a null diagram is accepted.
    pane->setTlogpGraphics(nullptr);
    pane.reset();
}

// Each row: actions from a start flag, then the flag and the boxes ticked.
TEST_F(TlogpOptions, ProfileSelectionKeepsOneFamily) {
    build();
    pane->setCurrentPage(1);
    using Action = std::function<void()>;
    // The returned action looks up its group when it runs, not when the table is built.
    // setChecked() emits a signal only if the state changes, so an action matters only when it
    // differs from what the pane shows.
    auto group = [this](const char* title, bool on) -> Action {
        return [=] { profileGroup(title)->setChecked(on); };
    };
    auto box = [this](const char* text, bool on) -> Action {
        return [=] { profileBox(text)->setChecked(on); };
    };
    const char* q = "Specific humidity";
    const char* qs = "Saturate specific humidity";
    const char* e = "Vapor pressure";
    const char* es = "Saturate vapor pressure";
    const char* rh = "Relative Humidity";
    const char* f = "Condensation function";
    struct Case {
        const char* what;
        int start;
        std::vector<Action> actions;
        int flag;
        QStringList ticked;  // boxes and groups (as "[group]") checked at the end
    };
    // Ticking a group replaces the other profiles but keeps bit 0: from TLOGP_SHOW_DIAGRAM the
    // four Amoisture bits 0xf0 give 0xf1. Unticking a member removes its own bit, so vapor
    // pressure turns 0xf0 into 0xb0. A single box replaces the whole flag, bit 0 included.
    const std::vector<Case> cases = {
        {"water vapour on",
         TLOGP_SHOW_THETA | TLOGP_SHOW_TD,
         {group("Amoisture", true)},
         0xf0,
         {"[Amoisture]", q, qs, e, es}},
        {"the diagram bit stays",
         TLOGP_SHOW_DIAGRAM,
         {group("Amoisture", true)},
         0xf1,
         {"[Amoisture]", q, qs, e, es}},
        {"one member off",
         0,
         {group("Amoisture", true), box(e, false)},
         0xb0,
         {"[Amoisture]", q, qs, es}},
        {"a single box over a group",
         0,
         {group("Potential temperature", true), box(rh, true)},
         TLOGP_SHOW_RH,
         {rh}},
        {"a single box clears bit 0 too",
         TLOGP_SHOW_DIAGRAM | TLOGP_SHOW_Q,
         {box(rh, true)},
         TLOGP_SHOW_RH,
         {rh}},
        {"single over single", 0, {box(rh, true), box(f, true)}, TLOGP_SHOW_F, {f}},
        {"single off", 0, {box(f, true), box(f, false)}, 0, {}},
        {"group off after members",
         TLOGP_SHOW_Q | TLOGP_SHOW_QS | TLOGP_SHOW_THETA,
         {box(q, false), group("Amoisture", false)},
         TLOGP_SHOW_THETA,
         {"[Potential temperature]", "Potential temperature"}},
        {"group twice",
         0,
         {group("Energy", true), group("Energy", false), group("Energy", true)},
         0x7000,
         {"[Energy]", "Dry static temperature", "Wet static temperature",
          "Saturate wet static temperature"}},
    };
    for (const Case& c : cases) {
        // The rows share one pane, so each begins by setting the flag and selecting the page
        // again, which brings the boxes in line with the start value and clears what the previous
        // row left.
        diagram->setShowFlag(c.start);
        pane->setCurrentPage(1);
        for (const Action& a : c.actions) a();
        EXPECT_EQ(diagram->show_flag, c.flag) << c.what;
        QStringList ticked;
        for (QGroupBox* g : pane->findChildren<QGroupBox*>())
            if (g->isChecked()) ticked << "[" + g->title() + "]";
        // Profile boxes have no object name, which keeps the named boxes of the other page out of
        // the list. Groups are added before boxes and the comparison depends on order, so the
        // expected lists follow the same order.
        for (QCheckBox* b : pane->findChildren<QCheckBox*>())
            if (b->objectName().isEmpty() && b->isChecked()) ticked << b->text();
        EXPECT_EQ(ticked, c.ticked) << c.what;
        // The flag and the visibility of the elements describe the same selection twice. Each
        // profile element must be visible exactly when its bit is set.
        for (int el = TLOGP_Q; el <= TLOGP_TW; ++el)
            EXPECT_EQ(diagram->param[el].visible, (c.flag & tlogp_profile_show_bit(el)) != 0)
                << c.what << " " << el;
    }
    // Members of an unchecked group cannot be ticked.
    diagram->setShowFlag(0);
    pane->setCurrentPage(1);
    // With the flag at 0 the Amoisture group is unchecked, and Qt disables the children of an
    // unchecked group box. Relative humidity can still be ticked on its own.
    EXPECT_FALSE(profileBox(q)->isEnabled());
    EXPECT_TRUE(profileBox(rh)->isEnabled());
}

}  // namespace
