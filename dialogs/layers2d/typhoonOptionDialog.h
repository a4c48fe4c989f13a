#pragma once
// "Typhoon Options Dialog": which labels and track parts of a typhoon layer are drawn, the
// marks of observed and forecast positions, four colours and the colouring by intensity.
// Works on a copy of the layer's display fields; Apply and OK write the whole copy back.
#include <QDialog>
#include <memory>

#include "dialogs/colorButton.h"
#include "dialogs/layers2d/tableComboChoice.h"

class QPushButton;
class mGraphicLayerTyphoon;
namespace Ui {
class typhoonOptionDialog;
}

// The display fields of a typhoon layer, in the layer's order.
struct tagTyphoonDisplay {
    unsigned int showFlags;
    int trackShape;
    int forecastTrackShape;
    unsigned int trackColor;
    unsigned int forecastTrackColor;
    unsigned int windScale7CircleColor;
    unsigned int windScale10CircleColor;
    bool useIntensityScaleColors;
};

// The shape codes of the items "Hurricane", "Circle", "Square", "Triangle".
extern const int kTyphoonShapeCodes[4];

class typhoonOptionDialog : public QDialog {
    Q_OBJECT
  public:
    typhoonOptionDialog(mGraphicLayerTyphoon* layer, QWidget* parent);  // layer not null
    ~typhoonOptionDialog() override;

    void applyChanges();

  public slots:
    void accept() override;  // applyChanges, then close

  private slots:
    void apply();  // applyChanges, then the canvas repaints
    void on_pushButton_trackColor_clicked();
    void on_pushButton_forecastTrackColor_clicked();
    void on_pushButton_windScale7CircleColor_clicked();
    void on_pushButton_windScale10CircleColor_clicked();

  private:
    void pick(QPushButton* button, unsigned int& field);

    colorButtonStyle buttonStyle;  // before the form: the buttons go first
    std::unique_ptr<Ui::typhoonOptionDialog> ui;
    mGraphicLayerTyphoon* layer;
    tagTyphoonDisplay display;
    // A shape code outside the table is kept until its combo is used.
    tableComboChoice<int> trackShape;
    tableComboChoice<int> forecastTrackShape;
};
