#pragma once
// "Station Plot Options": how a station-value layer plots its values, ids and dots, and how
// its kind-1 contour entry is analysed and drawn. Works on copies; Apply and OK write them
// into the layer, analysing again only when an analysis setting changed.
#include <QDialog>
#include <memory>
#include <vector>

#include "analysis/isoline_analysis_param.h"
#include "analysis/obj_analysis_param.h"
#include "dialogs/colorButton.h"
#include "dialogs/layers2d/contourEntries.h"
#include "graphics/tagGraphicContourParam.h"
#include "layers/contour/mContourData.h"
#include "layers/station/tagGraphicLayerStationParam.h"

class QButtonGroup;
class mGraphicLayerStation;
namespace Ui {
class stationOptionDialog;
}

class stationOptionDialog : public QDialog {
    Q_OBJECT
  public:
    // The two default records are read only here, as the analysis of a new kind-1 entry.
    stationOptionDialog(mGraphicLayerStation* layer, obj_analysis_param* oaDefaults,
                        isoline_analysis_param* iaDefaults, QWidget* parent);
    ~stationOptionDialog() override;

    // Writes the form into the copies and those into the layer. False, after one message,
    // when an analysis failed (the layer keeps the entry it had).
    bool applyChanges();

  public slots:
    void accept() override;  // applyChanges, then close

  private slots:
    void apply();  // applyChanges, then the canvas repaints
    void on_radioButton_heightSingleColor_clicked();
    void on_radioButton_heightMultiColor_clicked();
    void on_pushButton_heightColor_clicked();
    void on_pushButton_stationIdColor_clicked();
    void on_pushButton_stationColor_clicked();
    void on_checkBox_heightThreshold_clicked();
    void on_pushButton_moreOaOptions_clicked();
    void on_pushButton_lineColor_clicked();
    void on_checkBox_shadeIsoline_clicked();
    void on_pushButton_moreContourOptions_clicked();

  private:
    void preset_new_entry_display();
    void fill_element_tab();
    void fill_contour_tab();
    void show_oa_controls();
    void show_display_controls();
    void read_form();
    bool write_entries();
    mContourData* dialog_entry(int kind);

    colorButtonStyle buttonStyle;  // before the form: the buttons go first
    std::unique_ptr<Ui::stationOptionDialog> ui;
    QButtonGroup* heightColorGroup = nullptr;
    QButtonGroup* thresholdGroup = nullptr;
    mGraphicLayerStation* layer;
    tagGraphicLayerStationParam plot;
    std::vector<mContourData> entries;
    obj_analysis_param oa;
    isoline_analysis_param ia;
    tagGraphicContourParam contour;
};
