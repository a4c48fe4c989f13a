#pragma once
// The histogram of an isosurface layer's values with a marker that the user drags along the
// value axis to pick the isovalue. Bin k of 256 is drawn where the tool tip reads it.
#include <QString>
#include <QWidget>

class mGraphicLayerIsosurface;

class histogramWidget : public QWidget {
    Q_OBJECT
  public:
    // Copies the layer's histogram (normalised and raw) and value range once.
    histogramWidget(mGraphicLayerIsosurface* layer, QWidget* parent);

    void updateIsovalue(float v);  // moves the marker to v and repaints

    // The plot and marker geometry, for the dialog's tests.
    double plotLeft() const { return left; }
    double plotWidth() const { return plotW; }
    double plotTop() const { return top; }
    double plotHeight() const { return plotH; }
    double markerCentre() const { return markerX + 0.5 * markerW; }
    double markerMiddleY() const { return markerY + 0.5 * markerH; }
    const QString& lastToolTip() const { return toolTipText; }
    // The x of a value on the plot (left when the range is below 1e-6).
    double xOfValue(double v) const;

  signals:
    void isovalueChanged(float isovalue);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    void drawHistogram(class QPainter& painter) const;
    void drawSlider(class QPainter& painter) const;
    void do_mouse(QMouseEvent* event);
    double valueAt(double x) const;

    mGraphicLayerIsosurface* layer;
    float normalised[256], counts[256];
    float minValue, maxValue;
    double W = 0, H = 0, left = 0, top = 0, plotW = 0, plotH = 0;
    double markerX = 0, markerY = 0, markerW = 0, markerH = 0;
    bool dragging = false;
    int lastX = 0, lastY = 0;
    QString toolTipText;
};
