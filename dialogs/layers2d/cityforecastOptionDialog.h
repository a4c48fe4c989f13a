#pragma once
// "Cityforecast Options": which items of each city's forecast a city-forecast layer draws
// (winds, weather symbols and temperatures of both periods, the station id and dot) and five
// colours. Works on a copy of the layer's six display words; Apply and OK write them back.
#include <QDialog>
#include <memory>

#include "dialogs/colorButton.h"

class QCheckBox;
class QPushButton;
class mGraphicLayerCityforecast;
namespace Ui {
class cityforecastOptionDialog;
}

// The display words of a city-forecast layer, in the layer's order.
struct tagCityforecastDisplay {
    unsigned int showFlags;
    unsigned int stationColor;
    unsigned int stationIdColor;
    unsigned int wppColor;  // edited and stored; the symbols keep their phenomenon colours
    unsigned int windColor;
    unsigned int temperatureColor;
};

class cityforecastOptionDialog : public QDialog {
    Q_OBJECT
  public:
    cityforecastOptionDialog(mGraphicLayerCityforecast* layer, QWidget* parent);  // layer not null
    ~cityforecastOptionDialog() override;

    void applyChanges();

  public slots:
    void accept() override;  // applyChanges, then close

  private slots:
    void apply();  // applyChanges, then the canvas repaints
    void on_pushButton_colorWind_clicked();
    void on_pushButton_colorWPP_clicked();
    void on_pushButton_colorTemperature_clicked();
    void on_pushButton_colorStationId_clicked();
    void on_pushButton_colorStation_clicked();

  private:
    QCheckBox* flagBox(int bit) const;  // the check box of show-flag bit 0..7
    void pick(QPushButton* button, unsigned int& field);

    colorButtonStyle buttonStyle;  // before the form: the buttons go first
    std::unique_ptr<Ui::cityforecastOptionDialog> ui;
    mGraphicLayerCityforecast* layer;
    tagCityforecastDisplay display;
};
