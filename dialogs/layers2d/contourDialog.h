#pragma once
// "Contour Analysis and Display": the isoline analysis and display settings of one contour
// entry. Opened on a grid layer (its first entry's own records), or without a layer on a
// calling dialog's working copies, which that dialog applies itself later.
#include <QDialog>
#include <memory>

#include "analysis/isoline_analysis_param.h"
#include "dialogs/colorButton.h"
#include "graphics/tagGraphicContourParam.h"

class mGraphicLayerGrid;
class ColorRampContour;
namespace Ui {
class contourOptionsDialog;
}

// Parses a discrete level text: numbers separated by ",", each read as a 32-bit float at the
// start of its token (what follows it up to the next "," is ignored). False, and levels
// untouched, for an empty text or a token without a number.
bool parse_isoline_levels(const QByteArray& text, std::vector<double>& levels);

class contourDialog : public QDialog {
    Q_OBJECT
  public:
    // grid may be null; ia and contour must not be.
    contourDialog(mGraphicLayerGrid* grid, isoline_analysis_param* ia,
                  tagGraphicContourParam* contour, QWidget* parent);
    ~contourDialog() override;

    // Writes the form into the working copies and those into the caller's records; with a grid
    // the isolines are recomputed when an analysis setting changed. False, with one message
    // and nothing written, for invalid input or a recomputation that failed (the entry then
    // keeps its previous settings, which match its drawing).
    bool applyChanges();

  public slots:
    void accept() override;  // applyChanges, then close when it succeeded

  private slots:
    void apply();  // applyChanges, then the canvas repaints
    void on_radioButton_tripletFormat_clicked();
    void on_radioButton_discreteFormat_clicked();
    void on_checkBox_shadeIsoline_clicked();
    void on_pushButton_lineColor_clicked();
    void on_comboBox_shadeScheme_currentIndexChanged(int index);

  private:
    void fill_form();
    void set_triplet_format(bool triplet);
    bool read_form(isoline_analysis_param& ia, tagGraphicContourParam& contour) const;
    bool recompute(const isoline_analysis_param& previous);

    colorButtonStyle buttonStyle;  // before the form: the buttons go first
    std::unique_ptr<Ui::contourOptionsDialog> ui;
    ColorRampContour* schemeDelegate = nullptr;
    mGraphicLayerGrid* grid;
    isoline_analysis_param ia;
    isoline_analysis_param* iaTarget;
    tagGraphicContourParam contour;
    tagGraphicContourParam* contourTarget;
};
