#pragma once
// The border and fill style of an outline overlay: "ESRI Shape Properties" for a shapefile
// layer, "Google KML Properties" for a KML layer. One form and one template serve both; the
// dialog edits a copy of the layer's style record and hands the whole copy to the layer on
// Apply and OK.
#include <QDialog>
#include <memory>

#include "dialogs/colorButton.h"
#include "map/vector/mGraphicLayerEsriShape.h"
#include "map/vector/mGraphicLayerGoogleKml.h"

namespace Ui {
class vectorStyleDialog;
}

class vectorStyleDialogBase : public QDialog {
    Q_OBJECT
  public:
    ~vectorStyleDialogBase() override;

    // The form into the working copy (a negative width becomes 0), the copy into the layer.
    void applyChanges();
    const tagGraphicVectorStyle& workingStyle() const { return working; }

  public slots:
    void accept() override;

  protected:
    vectorStyleDialogBase(const tagGraphicVectorStyle& style, const char* objectName,
                          const QString& title, QWidget* parent);
    virtual void handToLayer(const tagGraphicVectorStyle& style) = 0;

  private slots:
    void on_pushButton_lineColor_clicked();
    void on_pushButton_filledColor_clicked();
    void apply();

  private:
    colorButtonStyle buttonStyle;  // before the form: the buttons go first
    std::unique_ptr<Ui::vectorStyleDialog> ui;
    tagGraphicVectorStyle working;
};

// Layer: the overlay; Param: its style record; Get/Set: the layer's record calls.
template <class Layer, class Param, Param (Layer::*Get)() const, void (Layer::*Set)(const Param&)>
class vectorStyleDialog : public vectorStyleDialogBase {
  public:
    vectorStyleDialog(Layer* layer, const char* objectName, const QString& title, QWidget* parent)
        : vectorStyleDialogBase(layer ? (layer->*Get)() : Param(), objectName, title, parent),
          layer_(layer) {}

  protected:
    void handToLayer(const tagGraphicVectorStyle& style) override {
        if (!layer_) return;
        Param p;
        static_cast<tagGraphicVectorStyle&>(p) = style;
        (layer_->*Set)(p);
    }

  private:
    Layer* layer_;  // not owned
};

class EsriShapeDialog : public vectorStyleDialog<mGraphicLayerEsriShape, tagGraphicEsriShapeParam,
                                                 &mGraphicLayerEsriShape::get_shape_param,
                                                 &mGraphicLayerEsriShape::set_shape_param> {
  public:
    EsriShapeDialog(mGraphicLayerEsriShape* layer, QWidget* parent);
};

class GoogleKmlDialog : public vectorStyleDialog<mGraphicLayerGoogleKml, tagGraphicGoogleKmlParam,
                                                 &mGraphicLayerGoogleKml::get_kml_param,
                                                 &mGraphicLayerGoogleKml::set_kml_param> {
  public:
    GoogleKmlDialog(mGraphicLayerGoogleKml* layer, QWidget* parent);
};
