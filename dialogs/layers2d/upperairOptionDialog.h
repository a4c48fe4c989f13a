#pragma once
// "Upperair Plot Options": which of six station-plot elements an upper-air layer (MICAPS
// type 2) draws and in which colours, and the analysis and contours of its four analysed
// elements. Works on copies; Apply and OK write them into the layer.
#include <memory>

#include "dialogs/layers2d/observationOptionDialog.h"
#include "layers/station/tagGraphicLayerUpperairParam.h"

class mGraphicLayerUpperair;
namespace Ui {
class upperairOptionDialog;
}

class upperairOptionDialog : public observationOptionDialog {
    Q_OBJECT
  public:
    // The two default records are read only here: the settings of an element without entry.
    upperairOptionDialog(mGraphicLayerUpperair* layer, obj_analysis_param* oaDefaults,
                         isoline_analysis_param* iaDefaults, QWidget* parent);
    ~upperairOptionDialog() override;

  private:
    void upperairDataExchange(bool toForm);
    void pickColor(int element);
    void storePlotTab() override;
    void writeRecordToLayer() override;
    unsigned int& contourMask() override;

    std::unique_ptr<Ui::upperairOptionDialog> ui;
    mGraphicLayerUpperair* layer;
    tagGraphicLayerUpperairParam plot;
};
