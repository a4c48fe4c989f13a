#pragma once
// "Objective Analysis Options": the grid, scheme, background and smoothing of one set of
// objective-analysis settings. Opened by the station, surface and upper-air dialogs on their
// working copies; what it writes reaches a layer only when that dialog applies.
#include <QDialog>
#include <memory>

#include "analysis/obj_analysis_param.h"

namespace Ui {
class objectiveAnalysisDialog;
}

// A grid the analysis can size: finite numbers, each start at or below its end and a
// positive interval.
bool valid_analysis_grid(const obj_analysis_param& p);

class objectiveAnalysisDialog : public QDialog {
    Q_OBJECT
  public:
    // param must outlive the dialog; it is written only on OK.
    objectiveAnalysisDialog(obj_analysis_param* param, QWidget* parent);
    ~objectiveAnalysisDialog() override;

    const obj_analysis_param& working() const { return work; }

  public slots:
    // Closes only for a grid the analysis can size; otherwise one message, the dialog stays
    // open and the caller's record is left alone.
    void accept() override;

  private slots:
    void on_lineEdit_lonStart_editingFinished();
    void on_lineEdit_lonInterval_editingFinished();
    void on_lineEdit_lonEnd_editingFinished();
    void on_lineEdit_latStart_editingFinished();
    void on_lineEdit_latInterval_editingFinished();
    void on_lineEdit_latEnd_editingFinished();
    void on_comboBox_oaAlgorithm_currentIndexChanged(int index);
    void on_comboBox_backgroundModel_currentIndexChanged(int index);
    void on_checkBox_smoothField_clicked();
    void applyChanges();  // the working copy, whole, into the caller's record

  private:
    std::unique_ptr<Ui::objectiveAnalysisDialog> ui;
    obj_analysis_param* target;
    obj_analysis_param work;
};
