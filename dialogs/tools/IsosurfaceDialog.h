#pragma once
// "Isosurface Options": voxel depth, stretch, bounding box, lighting and analysis range of
// one isosurface layer, and its isovalue (picked on a histogram of its values or typed),
// colour and opacity. Works on copies; Apply and OK write them to the layer.
#include <QDialog>
#include <memory>

#include "dialogs/colorButton.h"
#include "volume/tagGraphicVolumeParam.h"

class mGraphicLayerIsosurface;
class histogramWidget;
namespace Ui {
class IsosurfaceDialog;
}

class IsosurfaceDialog : public QDialog {
    Q_OBJECT
  public:
    IsosurfaceDialog(mGraphicLayerIsosurface* layer, QWidget* parent);
    ~IsosurfaceDialog() override;

    // true: the form from the working values; false: the form into them. Reading refuses an
    // isovalue outside the layer's value range (one message, nothing changed, the edit shows
    // the current isovalue again) and returns false then.
    bool IsosurfaceDataExchange(bool toForm);

    histogramWidget* histogram() const { return histogramView; }
    float workingIsovalue() const { return iso.isoValue; }

  public slots:
    void accept() override;  // read, write to the layer, repaint, close; stays open on a refusal

  protected:
    void keyPressEvent(QKeyEvent* event) override;  // Return and Enter do not press OK

  private slots:
    void setIsovalue(float v);  // from the histogram's marker
    void on_pushButton_isocolor_clicked();
    void on_lineEdit_isovalue_editingFinished();
    void apply();

  private:
    void fillForm();
    bool applyToLayer();

    colorButtonStyle buttonStyle;  // before the form: the buttons go first
    std::unique_ptr<Ui::IsosurfaceDialog> ui;
    histogramWidget* histogramView = nullptr;
    mGraphicLayerIsosurface* layer;
    tagGraphicVolumeParam param;
    tagGraphicIsosurfaceParam iso;
    float minValue = 0, maxValue = 0;
};
