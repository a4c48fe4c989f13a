#pragma once
// The Preferences dialog: the program-wide preferences that belong to no layer. The widgets are
// loaded from the settings when it is built and written back only by accept().
#include <QDialog>
#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QPushButton;

class preferenceDialog : public QDialog {
    Q_OBJECT
  public:
    explicit preferenceDialog(QWidget* parent = nullptr);

    // The directory chooser: an existing directory, empty when cancelled. Tests answer here.
    static std::function<QString(QWidget* parent, const QString& caption, const QString& start)>&
    directory_chooser();
    // Turns the 3D view upright at once; by default the canvas of the parent main window.
    static std::function<void(QWidget* parent)>& make_meridian_upright();

    QCheckBox* checkBox_applyDynamicContent;
    QCheckBox* checkBox_meridianUpright;
    QCheckBox* checkBox_smoothLinestrip;
    QCheckBox* checkBox_showLayerTitle;
    QCheckBox* checkBox_showBenchmark;
    QComboBox* comboBox_animationPeriod;
    QLineEdit* lineEdit_dataDir;
    QPushButton* pushButton_dataDir;
    QDialogButtonBox* buttonBox;

  public slots:
    void accept() override;
    void on_pushButton_dataDir_clicked();

  private:
    void build_form();
    void load_settings();
};

// Makes Option > Preferences run this dialog (modal, parented to the main window).
void install_preference_dialog();
