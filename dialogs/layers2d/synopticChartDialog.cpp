/*
 * Edits the kind-1 contour record and the symbol record of a synoptic chart on copies. The
 * constructor loads both and fills the form, using small choice helpers to go between combo boxes
 * and stored values. Colour picks change the copies at once; applyChanges() reads the rest and
 * hands both records to the chart. It reports no failure, so OK closes the dialog every time.
 */
#include "dialogs/layers2d/synopticChartDialog.h"

#include <QPushButton>
#include <iterator>

#include "dialogs/dialogShell.h"
#include "dialogs/dialogText.h"
#include "ui_synopticChartDialog.h"

// Shared by the wind and the symbol size. The steps are uneven (index 3 is 2.5, index 5 is 4.0),
// so a factor has to be looked up and cannot be computed from its index.
const float kChartSizeFactors[6] = {1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 4.0f};
// No shading, Rainbow, Aqua, WhiteGreen, WhiteBlue, WhiteYellowRed, WhiteGray: the codes of
// the schemes so named (3 and 4 have no name in this list).
const int kChartShadeSchemes[7] = {0, 1, 2, 5, 6, 7, 8};

synopticChartDialog::synopticChartDialog(mGraphicSynopticChart* chart_, QWidget* parent)
    : QDialog(parent),
      ui(new Ui::synopticChartDialog),
      chart(chart_),
      lineStyle({0, 1, 2}),
      shadeScheme({std::begin(kChartShadeSchemes), std::end(kChartShadeSchemes)}),
      windSize({std::begin(kChartSizeFactors), std::end(kChartSizeFactors)}),
      symbolSize({std::begin(kChartSizeFactors), std::end(kChartSizeFactors)}) {
    ui->setupUi(this);
    connect(ui->buttonBox->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
            &synopticChartDialog::apply);
    // Without a kind-1 record, contour keeps its initial values and the form shows those.
    if (const tagGraphicContourParam* entry = chart->get_contour_param(1)) contour = *entry;
    symbols = chart->chart_param;

    buttonStyle.show(ui->pushButton_lineColor, contour.color, palette());
    show_int(ui->lineEdit_lineWidth, contour.line_width);
    lineStyle.show(ui->comboBox_lineStyle, contour.line_style);
    ui->checkBox_showGridValue->setChecked(contour.show_grid_value);
    shadeScheme.show(ui->comboBox_shadeScheme, contour.shade_scheme);
    buttonStyle.show(ui->pushButton_windColor, symbols.wind_color, palette());
    buttonStyle.show(ui->pushButton_textColor, symbols.annotation_color, palette());
    windSize.show(ui->comboBox_windSize, symbols.wind_scale);
    symbolSize.show(ui->comboBox_symbolSize, symbols.symbol_scale);
    // A number is shown as a choice of two: zero selects row 0, anything else row 1. Since
    // applyChanges() stores the row, a value of 5 would come back as 1.
    ui->comboBox_textSize->setCurrentIndex(symbols.large_annotations != 0 ? 1 : 0);
}

synopticChartDialog::~synopticChartDialog() = default;

void synopticChartDialog::on_pushButton_lineColor_clicked() {
    unsigned int picked = 0;
    if (!buttonStyle.pick(ui->pushButton_lineColor, palette(), picked)) return;
    contour.color = picked;
    // The index goes to -1 with the new colour, as the old index no longer describes it.
    contour.color_index = -1;
}

void synopticChartDialog::on_pushButton_windColor_clicked() {
    unsigned int picked = 0;
    if (buttonStyle.pick(ui->pushButton_windColor, palette(), picked)) symbols.wind_color = picked;
}

void synopticChartDialog::on_pushButton_textColor_clicked() {
    unsigned int picked = 0;
    if (buttonStyle.pick(ui->pushButton_textColor, palette(), picked))
        symbols.annotation_color = picked;
}

void synopticChartDialog::applyChanges() {
    // Colours are missing here because their slots have already put them into the copies.
    contour.line_width = read_int(ui->lineEdit_lineWidth);
    contour.line_style = lineStyle.value();
    contour.show_grid_value = ui->checkBox_showGridValue->isChecked();
    contour.shade_scheme = shadeScheme.value();
    // Both records go through the chart's setters; a direct write to chart_param would bypass
    // set_chart_param().
    chart->set_contour_param(1, contour);
    symbols.wind_scale = windSize.value();
    symbols.symbol_scale = symbolSize.value();
    symbols.large_annotations = ui->comboBox_textSize->currentIndex();
    chart->set_chart_param(symbols);
}

void synopticChartDialog::apply() {
    // The copies stay loaded after Apply, so further edits build on them.
    applyChanges();
    dialog_repaint();
}

void synopticChartDialog::accept() {
    applyChanges();
    QDialog::accept();
}
