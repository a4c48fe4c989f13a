// The wind pane of the soundings window: a dial with the hodograph of the current station
// above a bar chart of wind speed against log pressure, levels coloured by pressure band.
#ifndef TALVIX_SOUNDING_WINDDISPLAYWIDGET_H
#define TALVIX_SOUNDING_WINDDISPLAYWIDGET_H

#include <QColor>
#include <QWidget>
#include <vector>

class mGraphicTlogp;
struct tag_physics_station;
class windDashboardWidget;
class windBarWidget;

// Band 0 above 700 hPa, 1 above 500, 2 above 300, 3 above 200, 4 otherwise.
int windPressureBand(double pressure);
QColor windBandColor(int band);
// Wind component at the dial's outer ring: the smallest multiple of 3 above int(m + 1).
int windDialScale(double largestComponent);
// Speed at the bar chart's right edge: the smallest multiple of 4 above int(m + 1).
int windBarAxisMaximum(double largestSpeed);

class WindDisplayWidget : public QWidget {
    Q_OBJECT
  public:
    WindDisplayWidget(mGraphicTlogp* diagram, QWidget* parent);
    void setTlogpGraphics(mGraphicTlogp* diagram) { diagram_ = diagram; }
    mGraphicTlogp* diagram() const { return diagram_; }
    // The physics of the diagram's current station; null when it has none.
    const tag_physics_station* currentPhysics() const;
    windDashboardWidget* dial() const { return dial_; }
    windBarWidget* bars() const { return bars_; }

  private:
    void setupUi();
    mGraphicTlogp* diagram_;
    windDashboardWidget* dial_ = nullptr;
    windBarWidget* bars_ = nullptr;
};

class windDashboardWidget : public QWidget {
    Q_OBJECT
  public:
    explicit windDashboardWidget(WindDisplayWidget* owner);
    int scale() const { return scale_; }
    float radius() const { return radius_; }
    float centreX() const { return centreX_; }
    float centreY() const { return centreY_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    WindDisplayWidget* owner_;
    float radius_ = 0, width_ = 0, height_ = 0, centreX_ = 0, centreY_ = 0;
    int scale_ = 3;  // until a paint finds winds
};

class windBarWidget : public QWidget {
    Q_OBJECT
  public:
    explicit windBarWidget(WindDisplayWidget* owner);
    float axisMaximum() const { return axisMaximum_; }
    float left() const { return left_; }
    float top() const { return top_; }
    float plotWidth() const { return plotWidth_; }
    float plotHeight() const { return plotHeight_; }
    float yOfPressure(double p) const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    WindDisplayWidget* owner_;
    float left_ = 0, top_ = 0, plotWidth_ = 0, plotHeight_ = 0;
    float pixelsPerSpeed_ = 0, pixelsPerLogPressure_ = 0;
    float axisMaximum_ = 4;  // until a paint finds winds
    const float margin_ = 6.0f;
    const std::vector<int> levels_{200, 250, 300, 400, 500, 600, 700, 850, 925, 1000, 1060};
};

#endif
