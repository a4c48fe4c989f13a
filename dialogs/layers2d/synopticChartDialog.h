#pragma once
// "Synoptic Chart Options": how a chart's hand-drawn isolines, wind barbs, weather symbols and
// annotation texts look. Works on copies of the chart's contour entry of kind 1 and of its
// own settings; Apply and OK restyle the chart's elements at once.
#include <QDialog>
#include <memory>

#include "dialogs/colorButton.h"
#include "dialogs/layers2d/tableComboChoice.h"
#include "graphics/tagGraphicContourParam.h"
#include "layers/chart/mGraphicSynopticChart.h"

namespace Ui {
class synopticChartDialog;
}

// The size factors of barbs and symbols, one per combo item.
extern const float kChartSizeFactors[6];
// The shading scheme codes of the seven names of the shading list.
extern const int kChartShadeSchemes[7];

class synopticChartDialog : public QDialog {
    Q_OBJECT
  public:
    synopticChartDialog(mGraphicSynopticChart* chart, QWidget* parent);  // chart not null
    ~synopticChartDialog() override;

    void applyChanges();

  public slots:
    void accept() override;  // applyChanges, then close

  private slots:
    void apply();  // applyChanges, then the canvas repaints
    void on_pushButton_lineColor_clicked();
    void on_pushButton_windColor_clicked();
    void on_pushButton_textColor_clicked();

  private:
    colorButtonStyle buttonStyle;  // before the form: the buttons go first
    std::unique_ptr<Ui::synopticChartDialog> ui;
    mGraphicSynopticChart* chart;
    tagGraphicContourParam contour;
    tagSynopticChartParam symbols;
    // Values in no entry of their table are kept until their combo is used.
    tableComboChoice<int> lineStyle;
    tableComboChoice<int> shadeScheme;
    tableComboChoice<float> windSize;
    tableComboChoice<float> symbolSize;
};
