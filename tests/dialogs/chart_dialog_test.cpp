// The synoptic chart options dialog on the type-14 sample with a wind, a weather symbol, an
// annotation, an isoline label and a closed isoline added.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dialog_app.h"
#include "dialog_fixture.h"
#include "dialogs/colorButton.h"
#include "dialogs/dialogShell.h"
#include "dialogs/layers2d/synopticChartDialog.h"
#include "graphics/chart/mGraphicIsoline.h"
#include "graphics/chart/mGraphicLinestrip.h"
#include "graphics/chart/mGraphicText.h"
#include "graphics/chart/mGraphicWhetherSymbol.h"
#include "graphics/chart/mGraphicWind.h"
#include "layers/layer_fixture.h"
#include "util/mColorTables.h"

namespace {

// How an element looks: what the dialog may change, and nothing else.
std::string look(const mGraphicComponent* c) {
    std::ostringstream s;
    // std::hex stays in force for the integers that follow, so colour 0xFF112233 reads ff112233.
    // Equal strings before and after an action mean that none of these fields changed.
    s << c->name() << std::hex;
    if (auto* w = dynamic_cast<const mGraphicWind*>(c))
        s << " " << w->symbol_size << " " << w->colour;
    if (auto* w = dynamic_cast<const mGraphicWhetherSymbol*>(c))
        s << " " << w->symbol_size << " " << w->colour;
    if (auto* t = dynamic_cast<const mGraphicText*>(c))
        s << " " << t->code << " " << t->size << " " << t->colour;
    if (auto* l = dynamic_cast<const mGraphicLinestrip*>(c))
        s << " " << l->code << " " << l->colour << " " << l->line_width << " " << l->line_style;
    if (auto* i = dynamic_cast<const mGraphicIsoline*>(c)) {
        s << " " << i->code << " [";
        // An isoline is drawn by its children, so their looks are included by recursion. A change
        // to its line or to a label then shows in the isoline's own string.
        for (const mGraphicComponent* part : i->children) s << look(part) << "; ";
        s << "]";
    }
    return s.str();
}

class ChartDialogTest : public DialogFixture<synopticChartDialog> {
  protected:
    void SetUp() override {
        DialogFixture::SetUp();
        micaps_data14 record;
        const std::string sample = std::string(TALVIX_FIXTURE_DIR) + "/micaps/type14/14110508.000";
        // A fatal failure here keeps the test body from running on a chart that was never built.
        ASSERT_EQ(read_datatype14(sample.c_str(), record), 0);
        chart.reset(new mGraphicSynopticChart(sample.c_str(), record));
        // Counted before the additions below: indices under sample_count are the sample's own
        // elements.
        sample_count = chart->children.size();
        const float lon[3] = {110, 115, 120}, lat[3] = {30, 35, 30};
        // The chart holds the added elements. The pointers kept here only look into it and are
        // valid until the chart is reset.
        chart->Add(wind = new mGraphicWind(0, 112, 32, 45, 12, 0xFF00FF00));
        chart->Add(symbol = new mGraphicWhetherSymbol(60, 113, 33, 0xFF00FF00));
        // Two texts that differ in code: 152 is an annotation that takes the text style, 158 is an
        // isoline label that must not.
        chart->Add(annotation = new mGraphicText(152, 114, 34, "note"));
        chart->Add(label = new mGraphicText(158, 115, 35, "5880"));
        chart->Add(isoline = new mGraphicIsoline(150, 3, lon, lat, 0xFF112233, 1, 0));
    }
    void TearDown() override {
        // The dialog holds a plain pointer to the chart, so it goes first.
        dialog.reset();
        chart.reset();
        DialogFixture::TearDown();
    }
    void open() {
        // Each call builds a new dialog from the chart's present settings, so opening again shows
        // what was stored and not what an earlier dialog had on display.
        dialog.reset(new synopticChartDialog(chart.get(), nullptr));
        dialog->show();
    }
    QComboBox* combo(const char* name) { return child<QComboBox>(name); }
    void pick(SeamRecorder& seams, const char* button, QColor colour) {
        // The click asks for a colour at once, so the answer has to be in place before it.
        seams.answer = colour;
        child<QPushButton>(button)->click();
    }
    const mGraphicLinestrip* line() const {
        // Gives null if the first child is not a line, so tests check the pointer before using it.
        return dynamic_cast<const mGraphicLinestrip*>(isoline->children.front());
    }

    std::unique_ptr<mGraphicSynopticChart> chart;
    size_t sample_count = 0;
    mGraphicWind* wind = nullptr;
    mGraphicWhetherSymbol* symbol = nullptr;
    mGraphicText* annotation = nullptr;
    mGraphicText* label = nullptr;
    mGraphicIsoline* isoline = nullptr;
};

TEST_F(ChartDialogTest, ApplyRestylesTheChartsOwnElementsOnly) {
    // The check on untouched elements further down means little unless the sample brings a fair
    // number of them.
    ASSERT_GT(sample_count, 20u);
    std::vector<std::string> before;
    // Taken before the dialog opens and in the order of children, so that before[i] belongs to
    // children[i] later.
    for (const mGraphicComponent* c : chart->children) before.push_back(look(c));
    const std::string label_before = look(label);

    SeamRecorder seams;
    open();
    EXPECT_EQ(dialog->windowTitle(), QString("Synoptic Chart Options"));
    // The entry's automatic colour on the line button; the chart defaults elsewhere.
    EXPECT_EQ(button_color(child<QPushButton>("pushButton_lineColor")).rgb() & 0xFFFFFF,
              chart->contours[0].param.color & 0xFFFFFF);
    EXPECT_EQ(button_color(child<QPushButton>("pushButton_windColor")), QColor(0xFF, 0xC0, 0x00));
    EXPECT_EQ(child<QLineEdit>("lineEdit_lineWidth")->text(), QString("2"));
    EXPECT_TRUE(child<QCheckBox>("checkBox_showGridValue")->isChecked());

    pick(seams, "pushButton_lineColor", QColor(10, 20, 30));
    child<QLineEdit>("lineEdit_lineWidth")->setText("4");
    combo("comboBox_lineStyle")->setCurrentIndex(1);
    combo("comboBox_windSize")->setCurrentIndex(3);  // 2.5
    pick(seams, "pushButton_windColor", QColor(0, 0, 255));
    combo("comboBox_textSize")->setCurrentIndex(1);
    pick(seams, "pushButton_textColor", QColor(0, 128, 0));
    combo("comboBox_symbolSize")->setCurrentIndex(4);  // 3
    EXPECT_EQ(seams.picks, 3);
    EXPECT_EQ(seams.initial, QColor(0xFF, 0, 0));  // the text colour started from its button
    press(QDialogButtonBox::Apply);
    EXPECT_EQ(repaints, 1);

    // A size is the chosen factor times the element's own reference size, not times its current
    // size, so applying twice does not enlarge it twice.
    EXPECT_FLOAT_EQ(wind->symbol_size, 2.5f * wind->reference_size);
    // Picked colours are stored as 0x00RRGGBB with a zero top byte: (10, 20, 30) becomes
    // 0x000A141E on the line below.
    EXPECT_EQ(wind->colour, 0x000000FFu);
    EXPECT_FLOAT_EQ(symbol->symbol_size, 3.0f * symbol->reference_size);
    EXPECT_EQ(annotation->size, 32u);
    EXPECT_EQ(annotation->colour, 0x00008000u);
    EXPECT_EQ(look(label), label_before);
    ASSERT_NE(line(), nullptr);
    EXPECT_EQ(line()->colour, 0x000A141Eu);
    EXPECT_EQ(line()->line_width, 4);
    EXPECT_EQ(line()->line_style, 1);
    const tagGraphicContourParam& entry = chart->contours[0].param;
    // Index -1 says that the entry now uses its explicit colour and no longer the automatic one.
    EXPECT_EQ(entry.color_index, -1);
    EXPECT_EQ(entry.color, 0x000A141Eu);

    // Of the sample's own elements only winds, symbols, annotations and closed or open
    // isolines may take the new look.
    int restyled = 0;
    for (size_t i = 0; i < sample_count; ++i) {
        const mGraphicComponent* c = chart->children[i];
        const auto* text = dynamic_cast<const mGraphicText*>(c);
        const auto* iso = dynamic_cast<const mGraphicIsoline*>(c);
        // Mirrors the kinds the dialog may restyle. Anything else has to match its earlier look
        // exactly, including isolines with codes other than 150 and 156.
        const bool styled =
            dynamic_cast<const mGraphicWind*>(c) || dynamic_cast<const mGraphicWhetherSymbol*>(c) ||
            (text && text->code == 152) || (iso && (iso->code == 150 || iso->code == 156));
        if (styled) ++restyled;
        else EXPECT_EQ(look(c), before[i]) << i;
    }
    // At least one sample element must have gone through the comparison, or the loop proved
    // nothing.
    EXPECT_LT(restyled, int(sample_count));

    // Cancel after Apply: the applied look stays, later edits are dropped.
    combo("comboBox_windSize")->setCurrentIndex(5);
    // The factor of item 5 lived only in the dialog. The chart keeps 2.5 from Apply, and
    // cancelling asks for no further repaint.
    press(QDialogButtonBox::Cancel);
    EXPECT_FLOAT_EQ(chart->chart_param.wind_scale, 2.5f);
    EXPECT_EQ(repaints, 1);
}

TEST_F(ChartDialogTest, FactorsOutsideTheTableSurviveUntilTheirComboIsUsed) {
    tagSynopticChartParam p = chart->chart_param;
    // Neither factor is in the combo lists. The combos fall back to showing "1", so the dialog
    // must keep the real factor apart from the shown text, or a plain OK would overwrite 1.7 with
    // 1.
    p.wind_scale = 1.7f;
    p.symbol_scale = 0.5f;
    chart->set_chart_param(p);
    open();
    EXPECT_EQ(combo("comboBox_windSize")->currentText(), QString("1"));
    EXPECT_EQ(combo("comboBox_symbolSize")->currentText(), QString("1"));
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FLOAT_EQ(chart->chart_param.wind_scale, 1.7f);
    EXPECT_FLOAT_EQ(chart->chart_param.symbol_scale, 0.5f);
    EXPECT_FLOAT_EQ(wind->symbol_size, 1.7f * wind->reference_size);

    // Choosing "1" from the list, even while shown, stores 1.
    open();
    // Item 0 is already current, so setting it again would send no change signal. Emitting
    // activated stands for a user who picks the item shown. The symbol combo takes the other
    // route: it moves to 2 and back, and both moves are real changes.
    emit combo("comboBox_windSize")->activated(0);
    combo("comboBox_symbolSize")->setCurrentIndex(2);
    combo("comboBox_symbolSize")->setCurrentIndex(0);
    press(QDialogButtonBox::Ok);
    EXPECT_FLOAT_EQ(chart->chart_param.wind_scale, 1.0f);
    EXPECT_FLOAT_EQ(chart->chart_param.symbol_scale, 1.0f);
}

TEST_F(ChartDialogTest, EachShadingNameStoresItsSchemeAndReopensOnItself) {
    // The list position is not the scheme number, because 3 and 4 are skipped: item 3 stores 5 and
    // item 6 stores 8.
    const int codes[7] = {0, 1, 2, 5,
                          6, 7, 8};  // No shading .. WhiteGray as numbered by the layers
    for (int item = 6; item >= 0; --item) {
        open();
        combo("comboBox_shadeScheme")->setCurrentIndex(item);
        press(QDialogButtonBox::Ok);
        EXPECT_EQ(chart->contours[0].param.shade_scheme, codes[item]) << item;
        // The second dialog is built from the stored scheme, so its index checks the way back from
        // code to item.
        open();
        EXPECT_EQ(combo("comboBox_shadeScheme")->currentIndex(), item);
    }
    // Schemes 3 and 4 have no name here: kept, as an off-table line style is.
    tagGraphicContourParam p = chart->contours[0].param;
    p.shade_scheme = 3;
    p.line_style = 7;
    // The entry addressed as 1 here is contours[0], as the checks below show.
    chart->set_contour_param(1, p);
    open();
    EXPECT_EQ(combo("comboBox_shadeScheme")->currentText(), QString("No shading"));
    // Nothing was chosen, so OK has to write back the 3 and the 7 and not the values the combos
    // display in their place.
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(chart->contours[0].param.shade_scheme, 3);
    EXPECT_EQ(chart->contours[0].param.line_style, 7);
}

TEST_F(ChartDialogTest, CancelledPicksAndCancelWriteNothing) {
    SeamRecorder seams;  // answers "cancelled"
    // A copy, not a reference: a reference would compare the entry with itself after Cancel.
    const tagGraphicContourParam entry = chart->contours[0].param;
    const std::string iso_before = look(isoline);
    open();
    const QColor face = button_color(child<QPushButton>("pushButton_lineColor"));
    child<QPushButton>("pushButton_lineColor")->click();
    // A cancelled choice leaves the button's face alone, so no colour counts as picked.
    EXPECT_EQ(button_color(child<QPushButton>("pushButton_lineColor")), face);
    child<QLineEdit>("lineEdit_lineWidth")->setText("wide");  // reads as 0 on OK
    press(QDialogButtonBox::Cancel);
    EXPECT_EQ(chart->contours[0].param, entry);
    EXPECT_EQ(look(isoline), iso_before);
    EXPECT_EQ(repaints, 0);

    open();
    // The same edits as before, now confirmed with OK. The width does change, which shows that the
    // dialog wrote its values, while the colour index stays because the pick was cancelled.
    child<QPushButton>("pushButton_lineColor")->click();
    child<QLineEdit>("lineEdit_lineWidth")->setText("wide");
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(chart->contours[0].param.color_index, entry.color_index);  // the cancelled pick
    EXPECT_EQ(chart->contours[0].param.line_width, 0);
    // The width reaches the drawn line too, not only the contour entry.
    EXPECT_EQ(line()->line_width, 0);
}

}  // namespace
