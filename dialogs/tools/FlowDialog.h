#pragma once
// "Flow Options": seeding, integration and looks of one flow-line layer. Works on a copy of
// the layer's settings and writes it back through setFlowParam at Apply and OK.
#include <QDialog>
#include <memory>

#include "dialogs/colorButton.h"
#include "volume/mGraphicVectorFieldFlowParams.h"

class mGraphicLayerVectorFieldFlow;
class ColorRampTransferFunction;
class QLineEdit;
class QSlider;
namespace Ui {
class FlowDialog;
}

class FlowDialog : public QDialog {
    Q_OBJECT
  public:
    FlowDialog(mGraphicLayerVectorFieldFlow* layer, QWidget* parent);
    ~FlowDialog() override;

    // true: the form from the working copy; false: the form into it. Reading refuses seed
    // counts below 1 and requests past the line-store budget (one message, nothing
    // changed) and returns false then.
    bool FlowDataExchange(bool toForm);

    const mGraphicVectorFieldFlowParams& workingCopy() const { return param; }

  public slots:
    void accept() override;  // read, setFlowParam, repaint, close; stays open on a refusal

  private slots:
    void apply();  // read, setFlowParam, repaint
    void on_horizontalSlider_seedDistributionBias_valueChanged(int value);
    void on_lineEdit_seedDistributionBias_textChanged();
    void on_horizontalSlider_lineSmoothness_valueChanged(int value);
    void on_lineEdit_lineSmoothness_textChanged();
    void on_horizontalSlider_flowLength_valueChanged(int value);
    void on_lineEdit_flowLength_textChanged();
    void on_pushButton_shapeColor_clicked();
    void on_pushButton_diamondColor_clicked();

  private:
    bool applyToLayer();
    void fillForm();
    bool readForm(mGraphicVectorFieldFlowParams& p) const;

    colorButtonStyle buttonStyle;  // before the form: the buttons go first
    std::unique_ptr<Ui::FlowDialog> ui;
    ColorRampTransferFunction* schemeDelegate = nullptr;
    mGraphicLayerVectorFieldFlow* layer;
    mGraphicVectorFieldFlowParams param;
    // Alpha bytes kept for the colours: the stored ones until a colour is picked, then opaque.
    unsigned int shapeAlpha = 0, diamondAlpha = 0;
};

// The slider of a slider and edit pair follows the edit's number, clamped to its range and
// truncated; the edit is rewritten only when the slider moved.
void follow_edit_with_slider(const QLineEdit* edit, QSlider* slider);
