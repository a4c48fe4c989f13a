#pragma once
// "Surface Plot Options": which of the 17 station-model elements a surface layer (MICAPS
// type 1 or SYNOP) draws and in which colours, and the analysis and contours of its five
// analysed elements. Works on copies; Apply and OK write them into the layer.
#include <memory>

#include "dialogs/layers2d/observationOptionDialog.h"
#include "layers/station/tagGraphicLayerSurfaceParam.h"

class mGraphicLayerSurface;
namespace Ui {
class surfaceOptionDialog;
}

class surfaceOptionDialog : public observationOptionDialog {
    Q_OBJECT
  public:
    // The two default records are read only here: the settings of an element without entry.
    surfaceOptionDialog(mGraphicLayerSurface* layer, obj_analysis_param* oaDefaults,
                        isoline_analysis_param* iaDefaults, QWidget* parent);
    ~surfaceOptionDialog() override;

  private slots:
    void on_checkBox_selectAll_clicked();
    void on_checkBox_clearAll_clicked();

  private:
    void surfaceDataExchange(bool toForm);
    void pickColor(int element);  // the colour button of one plot element
    void storePlotTab() override;
    void writeRecordToLayer() override;
    unsigned int& contourMask() override;

    std::unique_ptr<Ui::surfaceOptionDialog> ui;
    mGraphicLayerSurface* layer;
    tagGraphicLayerSurfaceParam plot;
};
