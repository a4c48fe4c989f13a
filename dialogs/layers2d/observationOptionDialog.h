#pragma once
// The Contour tab shared by the surface and upper-air observation dialogs: one analysed
// element at a time (its objective analysis, isoline and display settings), the working
// copies of the layer's contour entries, the keep-or-drop rule for an element's edits and the
// per-entry compare and apply. The dialogs add their plot tabs and their records.
#include <QDialog>
#include <vector>

#include "analysis/isoline_analysis_param.h"
#include "analysis/obj_analysis_param.h"
#include "dialogs/colorButton.h"
#include "graphics/tagGraphicContourParam.h"
#include "layers/contour/mContourData.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class mGraphicLayerContour;

// One row of the analysed-element combo: its text, the kind the layer analyses and the bit
// of the layer's contour mask that draws it.
struct tagAnalysedElement {
    const char* text;
    int kind;
    unsigned int bit;
};

class observationOptionDialog : public QDialog {
    Q_OBJECT
  public:
    ~observationOptionDialog() override;

    // Writes the form into the copies and those into the layer, analysing the entries whose
    // settings changed. False, after one message, when an analysis failed (the layer keeps
    // the entry it had).
    bool applyChanges();

  public slots:
    void accept() override;  // applyChanges, then close (stays open after a failed analysis)

  protected:
    // The defaults are copied; the pointers are not kept. traceName: the class named in the
    // trace lines on standard output, or null for none.
    observationOptionDialog(mGraphicLayerContour* layer, const obj_analysis_param* oaDefaults,
                            const isoline_analysis_param* iaDefaults,
                            std::vector<tagAnalysedElement> elements, const char* traceName,
                            QWidget* parent);
    // Once the form is built: takes the layer's entries, picks the element to show and fills
    // the Contour tab (the combo's change slot then runs once and stops).
    void startContourTab();

    virtual void storePlotTab() = 0;          // plot tab -> working record
    virtual void writeRecordToLayer() = 0;    // working record -> layer
    virtual unsigned int& contourMask() = 0;  // of the working record
    void trace(const char* slot) const;

    colorButtonStyle buttonStyle;  // before the forms: the buttons go first

  private slots:
    void apply();  // applyChanges, the form from what the layer now holds, a repaint
    void on_comboBox_oaElement_currentIndexChanged(int index);
    void on_checkBox_showContour_clicked();
    void on_pushButton_moreOaOptions_clicked();
    void on_pushButton_lineColor_clicked();
    void on_pushButton_moreContourOptions_clicked();

  private:
    void oaDataExchange(bool toForm);
    void contourDataExchange(bool toForm);
    // The element's settings from its first working entry (Show Contour by the mask), else
    // the defaults (Show Contour unchecked).
    void takeElementSettings(int element);
    // Into the element's first working entry; a new entry when there is none and Show Contour
    // is checked; otherwise dropped.
    void keepCurrentSettings();
    void updateDerivedParameters();
    void showCurrentElement();
    mContourData* workingEntry(int kind);
    bool writeEntries();  // false when an analysis failed

    mGraphicLayerContour* contourLayer;
    std::vector<tagAnalysedElement> table;
    const char* traceName;
    std::vector<mContourData> entries;
    obj_analysis_param oaDefault;
    isoline_analysis_param iaDefault;
    tagGraphicContourParam displayDefault;
    int current = 0;
    obj_analysis_param oa;
    isoline_analysis_param ia;
    tagGraphicContourParam display;

    QComboBox* elementCombo = nullptr;
    QCheckBox* showContour = nullptr;
    QComboBox* algorithm = nullptr;
    QComboBox* background = nullptr;
    QCheckBox* smoothField = nullptr;
    QPushButton* lineColor = nullptr;
    QLineEdit* lineWidth = nullptr;
    QComboBox* lineStyle = nullptr;
    QCheckBox* shadeIsoline = nullptr;
    QCheckBox* showGridValue = nullptr;
};
