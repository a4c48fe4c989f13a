#pragma once
// "Volume Rendering Options": the display settings of one volume layer (renderer, voxel
// depth, stretch, outline, lighting, pre-integration, analysis range) and its transfer
// function (data bounds, colour scheme, opacity scale, opacity curve and colours, edited in
// the embedded transfer-function editor and colour picker). Works on a copy of the layer's
// settings, written back on Apply and OK.
#include <QDialog>
#include <memory>

#include "volume/tagGraphicVolumeParam.h"

namespace Ui {
class DVRDialog;
}
class ColorRampTransferFunction;
class colorPickerWidget;
class mGraphicLayerVolume;
class transferFunctionWidget;

class DvrDialog : public QDialog {
    Q_OBJECT
  public:
    DvrDialog(mGraphicLayerVolume* layer, QWidget* parent);
    ~DvrDialog() override;

    void DvrDataExchange(bool toForm);
    void applyChanges();  // the form into the copy, the copy into the layer; no repaint

    const tagGraphicVolumeParam& working() const { return param; }
    transferFunctionWidget* editor() const { return tfEditor; }
    colorPickerWidget* picker() const { return colorPicker; }
    Ui::DVRDialog* form() const { return ui.get(); }

  public slots:
    void accept() override;

  private slots:
    void on_lineEdit_dataBoundMin_editingFinished();
    void on_lineEdit_dataBoundMax_editingFinished();
    void on_comboBox_colorSchemes_currentIndexChanged(int index);
    void setTFDataBound(float dmin, float dmax, int pos);
    void apply();

  private:
    // A typed bound is taken when it is not 0 and lies in (data minimum, data maximum].
    bool acceptable_bound(float v) const;
    void show_bounds_and_scale();

    std::unique_ptr<Ui::DVRDialog> ui;
    mGraphicLayerVolume* layer;
    tagGraphicVolumeParam param;
    float minValue, maxValue;  // the layer's data range when the dialog was made
    bool filling = false;
    ColorRampTransferFunction* schemeDelegate = nullptr;
    transferFunctionWidget* tfEditor = nullptr;
    colorPickerWidget* colorPicker = nullptr;
};
