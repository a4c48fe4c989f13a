/*
 * Shows the preferences in a fixed-size form and writes them back to the globals only when OK is
 * accepted. The constructor builds the widgets, fills them from the globals, then connects slots
 * by object name. Until accept() runs, changes live in the widgets alone, so Cancel has nothing to
 * undo. The dialog reaches the main window through the option dialog table, whose entry also saves
 * the settings after an accepted run. The directory chooser and the upright action are replaceable
 * functions kept in statics.
 */
#include "app/preferenceDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstring>

#include "app/GLWidget.h"
#include "app/appGlobals.h"
#include "app/mgui2/mguiNavigateView.h"
#include "app/optionDialogs.h"
#include "app/settingsFile.h"
#include "dialogs/dialogSeams.h"
#include "graphics/mGraphicComponent.h"
#include "util/BenchmarkTimer.h"

namespace {

// The English text is the lookup key: changing a literal, even by one letter, loses its
// translation until the catalogue follows. Without a translation the text itself is shown.
QString tr_pref(const char* text) { return QCoreApplication::translate("preferenceDialog", text); }

QString choose_directory(QWidget* parent, const QString& caption, const QString& start) {
    return QFileDialog::getExistingDirectory(parent, caption, start, QFileDialog::ShowDirsOnly);
}

void upright_through_parent(QWidget* parent) {
    // The search starts at the top-level window, so any widget inside it will do as parent.
    // Without a parent or a canvas nothing happens.
    GLWidget* canvas = parent ? parent->window()->findChild<GLWidget*>() : nullptr;
    if (canvas) canvas->makeMeridianUpright();
}

QCheckBox* check_box(QWidget* parent, const char* name, const char* text, int x, int y, int w,
                     int h) {
    auto* box = new QCheckBox(tr_pref(text), parent);
    box->setObjectName(name);
    box->setGeometry(x, y, w, h);
    return box;
}

QLabel* label(QWidget* parent, const char* name, const char* text, int x, int y, int w, int h) {
    auto* l = new QLabel(tr_pref(text), parent);
    l->setObjectName(name);
    l->setGeometry(x, y, w, h);
    return l;
}

}  // namespace

// Returned by reference, so that assigning to the result replaces the chooser for later clicks.
std::function<QString(QWidget*, const QString&, const QString&)>&
preferenceDialog::directory_chooser() {
    static std::function<QString(QWidget*, const QString&, const QString&)> chooser =
        choose_directory;
    return chooser;
}

std::function<void(QWidget*)>& preferenceDialog::make_meridian_upright() {
    static std::function<void(QWidget*)> upright = upright_through_parent;
    return upright;
}

preferenceDialog::preferenceDialog(QWidget* parent) : QDialog(parent) {
    build_form();
    load_settings();
    // Has to follow build_form(), since it looks only at child widgets that already exist.
    QMetaObject::connectSlotsByName(this);
}

void preferenceDialog::build_form() {
    setObjectName("preferenceDialog");
    setWindowTitle(tr_pref("Preferences"));
    setFixedSize(326, 306);
    checkBox_applyDynamicContent =
        check_box(this, "checkBox_applyDynamicContent", "Adjust screen content based on map scale",
                  10, 20, 301, 23);
    checkBox_meridianUpright = check_box(this, "checkBox_meridianUpright",
                                         "Keep meridian upright in 3D view", 10, 54, 291, 16);
    checkBox_smoothLinestrip =
        check_box(this, "checkBox_smoothLinestrip", "Smooth linestrip when draing synoptic chart",
                  10, 80, 310, 23);
    checkBox_showLayerTitle = check_box(this, "checkBox_showLayerTitle",
                                        "Show graphics layer title in canvas", 10, 110, 300, 23);
    checkBox_showBenchmark =
        check_box(this, "checkBox_showBenchmark", "Show benchmark (FPS) scores", 10, 140, 291, 20);
    label(this, "label_2", "Animation period (sec)", 10, 172, 151, 18);
    comboBox_animationPeriod = new QComboBox(this);
    comboBox_animationPeriod->setObjectName("comboBox_animationPeriod");
    comboBox_animationPeriod->setGeometry(170, 170, 101, 27);
    comboBox_animationPeriod->setEditable(false);
    // The items must stay consecutive from 1, because loading and accepting convert between index
    // and seconds by one.
    for (const char* item : {"1", "2", "3", "4", "5"})
        comboBox_animationPeriod->addItem(tr_pref(item));
    label(this, "label", "Data Source Directory", 10, 202, 161, 18);
    lineEdit_dataDir = new QLineEdit(this);
    lineEdit_dataDir->setObjectName("lineEdit_dataDir");
    lineEdit_dataDir->setGeometry(10, 232, 261, 26);
    pushButton_dataDir = new QPushButton(this);
    // The slot on_pushButton_dataDir_clicked is found through this name; renaming just one of them
    // leaves the button dead without a compile error.
    pushButton_dataDir->setObjectName("pushButton_dataDir");
    pushButton_dataDir->setGeometry(280, 230, 32, 32);
    pushButton_dataDir->setIcon(QIcon(":/images/stock-open.png"));
    buttonBox =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName("buttonBox");
    buttonBox->setGeometry(10, 270, 301, 32);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &preferenceDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &preferenceDialog::reject);
}

void preferenceDialog::load_settings() {
    checkBox_applyDynamicContent->setChecked(mGraphicComponent::apply_dynamic_content);
    checkBox_meridianUpright->setChecked(viewer3d.meridian_upright);
    checkBox_smoothLinestrip->setChecked(gDrawIsolinePreview != 0);
    checkBox_showLayerTitle->setChecked(gAppPreferences.draw_layer_titles);
    checkBox_showBenchmark->setChecked(gAppPreferences.show_fps);
    const int period = gAppPreferences.AnimationPeriod;
    // A period of 3 selects index 2. One outside 1 to 5, such as 0 or 9, selects index 1, and
    // accepting the dialog then stores 2 seconds.
    comboBox_animationPeriod->setCurrentIndex(period >= 1 && period <= 5 ? period - 1 : 1);
    lineEdit_dataDir->setText(QString::fromLocal8Bit(gAppPreferences.data_directory));
}

void preferenceDialog::on_pushButton_dataDir_clicked() {
    const QString chosen =
        directory_chooser()(this, tr_pref("Choose Data Directory"),
                            QString::fromLocal8Bit(gAppPreferences.data_directory));
    // A cancelled chooser gives an empty string, which leaves the typed text alone. A chosen
    // directory goes only into the field until OK.
    if (!chosen.isEmpty()) lineEdit_dataDir->setText(chosen);
}

void preferenceDialog::accept() {
    // The data directory must fit its 260-character record: a longer one is refused before
    // anything is written back, and the stored one shown again.
    const QByteArray directory = lineEdit_dataDir->text().toLocal8Bit();
    // The size counts encoded bytes, and the >= keeps one for the terminating zero. In a UTF-8
    // locale, 90 characters of three bytes make 270 and are refused.
    if (size_t(directory.size()) >= sizeof gAppPreferences.data_directory) {
        dialog_seams().warning(
            tr_pref("The data directory may have at most %1 characters; this one has %2. "
                    "The directory is not changed.")
                .arg(int(sizeof gAppPreferences.data_directory) - 1)
                .arg(directory.size()));
        lineEdit_dataDir->setText(QString::fromLocal8Bit(gAppPreferences.data_directory));
        return;
    }
    mGraphicComponent::apply_dynamic_content = checkBox_applyDynamicContent->isChecked();
    gDrawIsolinePreview = checkBox_smoothLinestrip->isChecked() ? 1 : 0;
    gAppPreferences.draw_layer_titles = checkBox_showLayerTitle->isChecked();
    gAppPreferences.show_fps = checkBox_showBenchmark->isChecked();
    // Runs at each accepted dialog with the box ticked, even if it was ticked before.
    if (gAppPreferences.show_fps) gBenchmarkTimer.Reset();
    gAppPreferences.AnimationPeriod = comboBox_animationPeriod->currentIndex() + 1;
    // The extra byte is the zero that QByteArray keeps behind its data, so an empty field stores
    // an empty string.
    std::memcpy(gAppPreferences.data_directory, directory.constData(),
                size_t(directory.size()) + 1);
    // Compares the old setting with the new one, so it must come before the assignment below. The
    // view is turned upright only when the option goes from off to on; an empty function skips the
    // step.
    if (!viewer3d.meridian_upright && checkBox_meridianUpright->isChecked() &&
        make_meridian_upright())
        make_meridian_upright()(parentWidget());
    viewer3d.meridian_upright = checkBox_meridianUpright->isChecked();
    QDialog::accept();
}

void install_preference_dialog() {
    // An entry registered earlier is kept, so calling this again changes nothing.
    if (option_dialogs().preferences) return;
    option_dialogs().preferences = [](QWidget* parent) {
        // The dialog lives on the stack and is gone when the call ends, although it has a parent.
        preferenceDialog dialog(parent);
        if (dialog.exec() == QDialog::Accepted) save_settings_now();
    };
}
