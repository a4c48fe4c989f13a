#pragma once
// "Stream Options": how a wind-field layer draws its wind (streamlines, barbs, arrows or
// particle trajectories) and the contours of its derived elements (vorticity, divergence,
// isotachs). Works on copies; Apply and OK write them into the layer, retracing streamlines
// only for a new density and contouring an element only when its isoline settings changed.
#include <QDialog>
#include <memory>
#include <vector>

#include "analysis/isoline_analysis_param.h"
#include "analysis/obj_analysis_param.h"
#include "dialogs/colorButton.h"
#include "graphics/tagGraphicContourParam.h"
#include "layers/contour/mContourData.h"
#include "layers/stream/tagGraphicLayerStreamParam.h"

class mGraphicLayerStream;
namespace Ui {
class streamOptionDialog;
}

// A derived element of the wind: its combo text, entry kind and contour-mask bit.
struct tagDerivedWindElement {
    const char* text;
    int kind;
    unsigned int bit;
};
extern const tagDerivedWindElement kDerivedWindElements[3];

class streamOptionDialog : public QDialog {
    Q_OBJECT
  public:
    // The two default records are read only here: the analysis of an element without entry.
    streamOptionDialog(mGraphicLayerStream* layer, obj_analysis_param* oaDefaults,
                       isoline_analysis_param* iaDefaults, QWidget* parent);
    ~streamOptionDialog() override;

    // Writes the form into the copies and those into the layer. False, after one message,
    // when a derived element could not be contoured (the layer keeps what it had).
    bool applyChanges();

  public slots:
    void accept() override;  // applyChanges, then close

  private slots:
    void apply();  // applyChanges, reload from the layer, particle timer, repaint
    void on_pushButton_streamlineColor_clicked();
    void on_comboBox_derivedElement_currentIndexChanged(int index);
    void on_checkBox_showContour_clicked();
    void on_pushButton_lineColor_clicked();
    void on_pushButton_moreContourOptions_clicked();

  private:
    void streamlineDataExchange(bool toForm);
    void derivedElementDataExchange(bool toForm);
    void updateDerivedParameters();
    void load_element(int element);
    void store_element();
    bool write_entries();
    mContourData* dialog_entry(int kind);
    int element_of_kind(int kind) const;

    colorButtonStyle buttonStyle;  // before the form: the buttons go first
    std::unique_ptr<Ui::streamOptionDialog> ui;
    mGraphicLayerStream* layer;
    tagGraphicLayerStreamParam wind;
    std::vector<mContourData> entries;
    obj_analysis_param oaDefaults;
    isoline_analysis_param iaDefaults;
    tagGraphicContourParam contourDefaults;
    obj_analysis_param oa;
    isoline_analysis_param ia;
    tagGraphicContourParam contour;
    int current = 0;  // index into kDerivedWindElements
};
