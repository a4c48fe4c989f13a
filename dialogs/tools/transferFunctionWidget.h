#pragma once
// The graphical editor of one transfer function of a volume layer. Across its width the
// layer's value range (dataMin at the plot's left edge, dataMax at its right); from top to
// bottom the two data bounds of the function (red triangles joined by a bar), the layer's
// histogram (cyan), the opacity curve with its control points and the colour bar with its
// colour control points. Points are highlighted by hovering, dragged with the left button,
// and added, removed or edited from the context menu of the right button. Colours are edited
// in the attached colour picker, bound to one colour control point by its index.
#include <QWidget>
#include <vector>

class QAction;
class QMenu;
class colorPickerWidget;
class mGraphicLayerVolume;
class mTransferFunction;

struct transferFunctionHandle {
    enum Kind { kBound = 0, kOpacityPoint = 1, kOpacityCurve = 2, kColorPoint = 3, kColorBar = 4 };
    int kind = 0;
    int index = 0;                          // bound 0 minimum / 1 maximum; point index in its list
    double x = 0, y = 0;                    // position
    double rx = 0, ry = 0, rw = 0, rh = 0;  // hit and drawn rectangle
    std::vector<double> curve;              // 256 (x, y) pairs of the opacity curve
    bool contains(double px, double py) const {
        return px >= rx && px <= rx + rw && py >= ry && py <= ry + rh;
    }
};

class transferFunctionWidget : public QWidget {
    Q_OBJECT
  public:
    transferFunctionWidget(mGraphicLayerVolume* layer, mTransferFunction* tf, QWidget* parent);
    ~transferFunctionWidget() override;

    // Edits another function (or the same one afresh): handles rebuilt, picker unbound.
    void setTransferFunction(mTransferFunction* tf);
    mTransferFunction* transferFunction() const { return tf; }
    void setTFDataMin(float v);  // moves the handle only; the caller wrote the value
    void setTFDataMax(float v);
    void createHandles();
    void updateOpacityCurveHandle();

    colorPickerWidget* colorPicker = nullptr;
    int boundColorIndex() const { return colorPickerIndex; }

    // For tests and the dialog: geometry and state.
    double plotLeft() const { return left; }
    double plotTop() const { return top; }
    double plotWidth() const { return plotW; }
    double plotHeight() const { return plotH; }
    double valueToX(double v) const;
    const std::vector<transferFunctionHandle>& handleList() const { return handles; }
    int highlightedHandle() const { return highlighted; }
    int contextHandleIndex() const { return contextHandle; }
    QMenu* contextMenu() const { return menu; }
    const float* histogramNormalised() const { return normalised; }

  signals:
    // A bound was dragged: pos 0 the minimum (in dmin), 1 the maximum (in dmax); both
    // arguments carry the function's current bounds.
    void domainRangeChanged(float dmin, float dmax, int pos);

  private slots:
    void removeOpacityControlPoint();
    void newOpacityControlPoint();
    void editColorControlPoint();
    void removeColorControlPoint();
    void newColorControlPoint();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    void do_mouse(QMouseEvent* event);
    void drag_to(int x, int y);
    void show_tool_tip(QMouseEvent* event);
    void drawHistogram(QPainter& p);
    void drawDomainSlider(QPainter& p);
    void drawOpacityCurve(QPainter& p);
    void drawColorbar(QPainter& p);
    double minValue() const;
    double maxValue() const;
    double boundWidth() const { return 0.04 * W; }
    double opacityToY(double a) const { return top + plotH - a * plotH; }
    double yToOpacity(double y) const { return (top + plotH - y) / plotH; }
    double posToX(double p) const { return left + p * plotW; }
    double xToPos(double x) const { return (x - left) / plotW; }
    int handleOfColorPoint(int j) const;
    void rebind_picker();  // after the colour list changed

    mGraphicLayerVolume* layer;
    mTransferFunction* tf;
    int colorPickerIndex = -1;
    float normalised[256];
    float raw[256];
    double W = 0, H = 0, left = 0, top = 0, plotW = 0, plotH = 0;
    std::vector<transferFunctionHandle> handles;
    int highlighted = -1;
    int contextHandle = -1;
    float contextX = 0, contextY = 0;
    bool dragging = false;
    int lastX = 0, lastY = 0;
    QMenu* menu = nullptr;
    QAction* actions[5];
};
