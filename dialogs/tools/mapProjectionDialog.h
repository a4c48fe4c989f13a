#pragma once
// "Projection and Map": the projection type and centre, the country and province shown, the
// base map's switches, graticule intervals, terrain and tiles, and the colour theme with its
// ten map colours. Apply writes them and repaints; OK writes them and closes when they are
// valid; Cancel closes. The projection handles, the home view and the zoom area are asked of
// the main window through dialog_shell().
#include <QDialog>

#include "dialogs/colorButton.h"
#include "map/tagMapColor.h"

namespace Ui {
class mapProjectionDialog;
}
class QPushButton;
class mGraphicMap;

class mapProjectionDialog : public QDialog {
    Q_OBJECT
  public:
    mapProjectionDialog(mGraphicMap* map, QWidget* parent = nullptr);
    ~mapProjectionDialog() override;

    void SetProvinceContent(int countryCode);
    void PaintThemeColorButtons(tagMapColor& colours);
    // Writes the form into the settings; false (nothing or not all applied, one message shown)
    // for an invalid centre, a centre the projection refuses, or a graticule interval <= 0.
    bool applyChanges();
    const tagMapColor& workingColors() const { return colours_; }

  public slots:
    void accept() override;

  private slots:
    void apply();
    void on_pushButton_colorXXX_clicked();
    void on_comboBox_countryRegion_currentIndexChanged(int index);
    void on_comboBox_mapTheme_currentIndexChanged(int index);
    void on_pushButton_restoreDefaultColors_clicked();

  private:
    unsigned int* colour_field(QPushButton* button);
    void show_projection();
    int selected_country_code() const;

    colorButtonStyle style_;
    Ui::mapProjectionDialog* ui;
    mGraphicMap* map_;
    tagMapColor colours_;
};
