/*
 * Draws a volume layer's transfer function and edits it in place with the mouse. The points and
 * bounds live in the function tf; the handles are pixel copies of them, rebuilt by createHandles
 * after a resize or a change in the number of points and kept in step with tf during a drag.
 * Hovering sets the highlighted handle, a left press starts dragging it, and a right press stores
 * it as the context handle for the menu slots. The colour picker is given the address of one
 * colour point, so insertions and removals in that list are followed by a rebinding through its
 * index.
 */
#include "dialogs/tools/transferFunctionWidget.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "dialogs/layers2d/colorPickerWidget.h"
#include "util/mColor.h"
#include "util/mNumberText.h"
#include "util/mTransferFunction.h"
#include "volume/mGraphicLayerVolume.h"

namespace {

const QColor kHighlight(255, 255, 255);
const int kOpacityHandle = 6;

// In the order of the enum below, which indexes both this list and the actions. The macro only
// marks the texts; the constructor translates them with tr.
const char* const kActionTexts[5] = {
    QT_TRANSLATE_NOOP("transferFunctionWidget", "Remove Opacity Control Point"),
    QT_TRANSLATE_NOOP("transferFunctionWidget", "New Opacity Control Point"),
    QT_TRANSLATE_NOOP("transferFunctionWidget", "Edit Color Control Point"),
    QT_TRANSLATE_NOOP("transferFunctionWidget", "Remove Color Control Point"),
    QT_TRANSLATE_NOOP("transferFunctionWidget", "New Color Control Point"),
};
enum { kRemoveOpacity, kNewOpacity, kEditColor, kRemoveColor, kNewColor };

// Each list keeps at least this many points: the curve and the bar join neighbours.
const size_t kFewestPoints = 2;

}  // namespace

transferFunctionWidget::transferFunctionWidget(mGraphicLayerVolume* l, mTransferFunction* f,
                                               QWidget* parent)
    : QWidget(parent), layer(l), tf(f) {
    // Without tracking, Qt sends moves only while a button is down. Hovering would then highlight
    // nothing, and presses, which act on the highlighted handle, would have no effect.
    setMouseTracking(true);
    // Zeroed because without a layer nothing else fills them. The normalised bins are drawn, the
    // raw ones appear in the tool tip. Both are read once here and do not follow later changes of
    // the layer's data.
    std::fill(normalised, normalised + 256, 0.0f);
    std::fill(raw, raw + 256, 0.0f);
    if (layer) {
        layer->getDataHistogram(normalised, true);
        layer->getDataHistogram(raw, false);
    }
    for (int i = 0; i < 5; ++i) actions[i] = new QAction(tr(kActionTexts[i]), this);
    connect(actions[kRemoveOpacity], &QAction::triggered, this,
            &transferFunctionWidget::removeOpacityControlPoint);
    connect(actions[kNewOpacity], &QAction::triggered, this,
            &transferFunctionWidget::newOpacityControlPoint);
    connect(actions[kEditColor], &QAction::triggered, this,
            &transferFunctionWidget::editColorControlPoint);
    connect(actions[kRemoveColor], &QAction::triggered, this,
            &transferFunctionWidget::removeColorControlPoint);
    connect(actions[kNewColor], &QAction::triggered, this,
            &transferFunctionWidget::newColorControlPoint);
}

transferFunctionWidget::~transferFunctionWidget() {}

double transferFunctionWidget::minValue() const { return layer ? layer->dataMin : 0; }
double transferFunctionWidget::maxValue() const { return layer ? layer->dataMax : 1; }

// Maps a data value to a pixel column. With a layer range of 200 to 300 and a widget width of 400
// (left 20, plotW 360), 250 gives 20 + 0.5 * 360 = 200. A range below 1e-6 would mean dividing by
// almost zero, so the left edge is returned.
double transferFunctionWidget::valueToX(double v) const {
    const double range = maxValue() - minValue();
    if (range < 1e-6) return left;
    return left + (v - minValue()) / range * plotW;
}

void transferFunctionWidget::setTransferFunction(mTransferFunction* f) {
    tf = f;
    // The bound point belonged to the old function.
    if (colorPicker) colorPicker->setColorControlPoint(nullptr);
    colorPickerIndex = -1;
    // createHandles reads tf, so the new function has to be set first. It also drops the highlight
    // and ends a drag in progress, whose handle number meant a point of the old function.
    createHandles();
    update();
}

void transferFunctionWidget::setTFDataMin(float v) {
    if (handles.size() < 2) return;
    handles[0].x = handles[0].rx = float(valueToX(v));
    update();
}

void transferFunctionWidget::setTFDataMax(float v) {
    if (handles.size() < 2) return;
    handles[1].x = float(valueToX(v));
    handles[1].rx = handles[1].x - boundWidth();
    update();
}

void transferFunctionWidget::resizeEvent(QResizeEvent*) {
    W = width(), H = height();
    // Margins in proportion to the widget: 400 by 200 gives left 20, top 25, plotW 360 and plotH
    // 150, so the plot ends at y 175 and the colour bar begins at 187.5. Handles are kept in
    // pixels and must be rebuilt after this.
    left = 0.05 * W, top = 0.125 * H, plotW = 0.9 * W, plotH = 0.75 * H;
    createHandles();
}

// The order is fixed and used by number elsewhere: 0 and 1 the bounds, 2 the curve, 3 the colour
// bar, then the opacity points from 4, then the colour points. Because the numbers can shift, the
// highlight, the context handle and a running drag are dropped here. With no function the list
// stays empty, which the paint and mouse code test for.
void transferFunctionWidget::createHandles() {
    handles.clear();
    highlighted = contextHandle = -1;
    dragging = false;
    if (!tf) return;
    // b is the triangle's height along x and t its side along y; 0.866 is about half the square
    // root of 3, which makes it equilateral. At width 400, b is 16 and t about 18.5.
    const double b = boundWidth(), t = b / 0.866;
    transferFunctionHandle h;
    h.kind = transferFunctionHandle::kBound;
    h.index = 0;
    h.x = float(valueToX(tf->dataMin)), h.y = float(5 + t / 2);
    h.rx = h.x, h.ry = 5, h.rw = b, h.rh = t;
    handles.push_back(h);
    h.index = 1;
    h.x = float(valueToX(tf->dataMax));
    h.rx = h.x - b;
    handles.push_back(h);
    transferFunctionHandle curve;
    curve.kind = transferFunctionHandle::kOpacityCurve;
    handles.push_back(curve);
    transferFunctionHandle bar;
    bar.kind = transferFunctionHandle::kColorBar;
    bar.x = left, bar.y = 0.9375 * H;
    bar.rx = left, bar.ry = 0.9375 * H, bar.rw = plotW, bar.rh = 0.05 * H;
    handles.push_back(bar);
    for (size_t i = 0; i < tf->opacityControlPoints.size(); ++i) {
        const mOpacityControlPoint& p = tf->opacityControlPoints[i];
        transferFunctionHandle o;
        o.kind = transferFunctionHandle::kOpacityPoint;
        o.index = int(i);
        o.x = float(posToX(p.x)), o.y = float(opacityToY(p.opacity));
        o.rx = o.x - kOpacityHandle / 2.0, o.ry = o.y - kOpacityHandle / 2.0;
        o.rw = o.rh = kOpacityHandle;
        handles.push_back(o);
    }
    for (size_t j = 0; j < tf->colorControlPoints.size(); ++j) {
        transferFunctionHandle c;
        c.kind = transferFunctionHandle::kColorPoint;
        c.index = int(j);
        c.x = float(posToX(tf->colorControlPoints[j].x)), c.y = float(0.9625 * H);
        c.rx = c.x - 2, c.ry = 0.9625 * H - 8, c.rw = 4, c.rh = 16;
        handles.push_back(c);
    }
    updateOpacityCurveHandle();
}

void transferFunctionWidget::updateOpacityCurveHandle() {
    if (handles.size() < 3 || !tf) return;
    // The curve through the points themselves: the opacity scale left out.
    mTransferFunction unscaled;
    unscaled.opacityControlPoints = tf->opacityControlPoints;
    unscaled.opacityScale = 1;
    std::vector<double>& c = handles[2].curve;
    // Pairs lie flat, x at 2 * i and y at 2 * i + 1. The 256 samples run from position 0 to 1, so
    // i = 0 is the plot's left edge and i = 255 its right.
    c.assign(512, 0.0);
    for (int i = 0; i < 256; ++i) {
        const float p = i / 255.0f;
        c[2 * i] = left + p * plotW;
        c[2 * i + 1] = opacityToY(unscaled.mapOpacity(p));
    }
}

// With 3 opacity points, colour point 1 is handle 4 + 3 + 1 = 8. This holds only while the handles
// match the lists.
int transferFunctionWidget::handleOfColorPoint(int j) const {
    return 4 + int(tf->opacityControlPoints.size()) + j;
}

// Inserting or erasing can move the vector's elements, so the picker needs the point's new
// address. colorPickerIndex must already be corrected for the change; an index past the end
// unbinds the picker.
void transferFunctionWidget::rebind_picker() {
    if (!colorPicker || colorPickerIndex < 0) return;
    if (colorPickerIndex >= int(tf->colorControlPoints.size())) {
        colorPicker->setColorControlPoint(nullptr);
        colorPickerIndex = -1;
        return;
    }
    colorPicker->rebindColorControlPoint(&tf->colorControlPoints[size_t(colorPickerIndex)]);
}

void transferFunctionWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!tf || handles.size() < 4) return;
    drawHistogram(p);
    drawDomainSlider(p);
    drawOpacityCurve(p);
    drawColorbar(p);
}

void transferFunctionWidget::drawHistogram(QPainter& p) {
    // Bin k stands at left + k * width/256, where the tool tip reports it.
    const double bar = plotW / 256, bottom = top + plotH;
    QPainterPath bars;
    for (int k = 0; k < 256; ++k) {
        const double h = std::max(0.0f, std::min(1.0f, normalised[k])) * plotH;
        if (h > 0) bars.addRect(QRectF(left + k * bar, bottom - h, bar, h));
    }
    p.fillPath(bars, QColor(0, 201, 201));
}

void transferFunctionWidget::drawDomainSlider(QPainter& p) {
    const double b = boundWidth(), t = b / 0.866;
    const QColor red(255, 76, 76);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    const double x0 = handles[0].x, x1 = handles[1].x;
    p.fillRect(QRectF(x0 + b, 5 + t / 3, x1 - x0 - 2 * b, t / 3), red);
    // The tips point outward and mark the exact values: the minimum's at x0 with its base at x0 +
    // b, the maximum's at x1 with its base at x1 - b.
    const QPointF low[3] = {QPointF(x0, handles[0].y), QPointF(x0 + b, 5), QPointF(x0 + b, 5 + t)};
    const QPointF high[3] = {QPointF(x1, handles[1].y), QPointF(x1 - b, 5), QPointF(x1 - b, 5 + t)};
    p.setBrush(highlighted == 0 ? kHighlight : red);
    p.drawPolygon(low, 3);
    p.setBrush(highlighted == 1 ? kHighlight : red);
    p.drawPolygon(high, 3);
    p.restore();
}

void transferFunctionWidget::drawOpacityCurve(QPainter& p) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const std::vector<double>& c = handles[2].curve;
    QPolygonF line;
    for (size_t i = 0; i + 1 < c.size(); i += 2) line << QPointF(c[i], c[i + 1]);
    p.setPen(QPen(highlighted == 2 ? kHighlight : QColor(0, 255, 0)));
    p.drawPolyline(line);
    p.restore();
    for (size_t i = 0; i < tf->opacityControlPoints.size(); ++i) {
        const transferFunctionHandle& h = handles[4 + i];
        p.fillRect(QRectF(h.rx, h.ry, h.rw, h.rh),
                   highlighted == int(4 + i) ? kHighlight : QColor(166, 166, 166));
    }
}

void transferFunctionWidget::drawColorbar(QPainter& p) {
    // The colours are sampled into a small strip that is then stretched to the bar, so mapColor
    // runs 256 times whatever the widget's width.
    QImage strip(256, 8, QImage::Format_ARGB32);
    for (int i = 0; i < 256; ++i) {
        float h = 0, s = 0, v = 0, r = 0, g = 0, b = 0;
        tf->mapColor(i / 255.0f, &h, &s, &v);
        mcolor_hsv2rgb(h, s, v, &r, &g, &b);
        const QRgb c = qRgba(int(r * 255), int(g * 255), int(b * 255), 255);
        for (int y = 0; y < 8; ++y) strip.setPixel(i, y, c);
    }
    const transferFunctionHandle& bar = handles[3];
    const QRectF target(bar.rx, bar.ry, bar.rw, bar.rh);
    p.drawImage(target, strip);
    if (highlighted == 3) {
        p.setPen(kHighlight);
        p.setBrush(Qt::NoBrush);
        p.drawRect(target);
    }
    for (size_t j = 0; j < tf->colorControlPoints.size(); ++j) {
        const int k = handleOfColorPoint(int(j));
        const transferFunctionHandle& h = handles[size_t(k)];
        p.fillRect(QRectF(h.rx, h.ry, h.rw, h.rh),
                   highlighted == k ? kHighlight : QColor(128, 128, 128));
    }
}

void transferFunctionWidget::mousePressEvent(QMouseEvent* event) { do_mouse(event); }
void transferFunctionWidget::mouseReleaseEvent(QMouseEvent* event) { do_mouse(event); }

void transferFunctionWidget::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() == Qt::NoButton) show_tool_tip(event);
    do_mouse(event);
}

void transferFunctionWidget::show_tool_tip(QMouseEvent* event) {
    const double x = event->x(), range = maxValue() - minValue();
    if (!tf || x < left || x > left + plotW || !(range > 1e-6)) return;
    const double v = minValue() + range * (x - left) / plotW;
    const float pos = float((v - minValue()) / range);
    char number[16];
    ConvertDoubleToString(number, sizeof number, v, 1e-9);
    float h = 0, s = 0, val = 0;
    tf->mapColor(pos, &h, &s, &val);
    // At the right edge the division gives 256, hence the limit. At width 400 a bin is 1.40625
    // pixels wide, and x = 200 gives 180 / 1.40625 = 128.
    const int bin = std::min(255, int((x - left) / (plotW / 256)));
    char text[160];
    // The opacity includes the function's opacity scale, so it can differ from the curve, which is
    // drawn with a scale of 1.
    std::snprintf(text, sizeof text,
                  "Data:%-s\nOpacity:%8.5f\nColor(HSV):%4d%4d%4d\nHistogram:%.0f", number,
                  tf->mapOpacity(pos), int(h * 360), int(s * 256), int(val * 256), raw[bin]);
    QToolTip::showText(event->globalPos(), QString::fromLatin1(text), this);
}

// Handles presses, moves and releases together. Without a drag, a move only looks for the handle
// under the pointer; presses act on that result, so a press needs an earlier move over the handle.
void transferFunctionWidget::do_mouse(QMouseEvent* event) {
    if (!tf || handles.size() < 4) return;
    const int x = event->x(), y = event->y();
    const bool move = event->type() == QEvent::MouseMove;
    if (move && !dragging) {
        int hit = -1;
        // From the last handle to the first, so that a control point wins over the curve or the
        // bar it lies on. The curve has no rectangle and is hit within 1 pixel of a sample in both
        // directions.
        for (int k = int(handles.size()) - 1; k >= 0 && hit < 0; --k) {
            const transferFunctionHandle& h = handles[size_t(k)];
            if (h.kind == transferFunctionHandle::kOpacityCurve) {
                for (size_t i = 0; i + 1 < h.curve.size(); i += 2)
                    if (std::fabs(h.curve[i] - x) < 1 && std::fabs(h.curve[i + 1] - y) < 1) {
                        hit = k;
                        break;
                    }
            } else if (h.contains(x, y)) {
                hit = k;
            }
        }
        if (hit != highlighted) {
            highlighted = hit;
            update();
        }
        return;
    }
    if (highlighted < 0) return;
    if (event->type() == QEvent::MouseButtonPress && event->button() == Qt::LeftButton &&
        !dragging) {
        dragging = true;
        lastX = x, lastY = y;
        return;
    }
    if (event->type() == QEvent::MouseButtonPress && event->button() == Qt::RightButton) {
        // popup returns at once and the action runs later, when the highlight may have changed.
        // The handle and the click position are therefore kept apart for the slots.
        contextHandle = highlighted;
        contextX = float(x), contextY = float(y);
        // The actions belong to the widget, so deleting the old menu leaves them usable for the
        // next one.
        delete menu;
        menu = nullptr;
        std::vector<QAction*> items;
        switch (handles[size_t(highlighted)].kind) {
            case transferFunctionHandle::kOpacityPoint: items = {actions[kRemoveOpacity]}; break;
            case transferFunctionHandle::kOpacityCurve: items = {actions[kNewOpacity]}; break;
            case transferFunctionHandle::kColorPoint:
                items = {actions[kEditColor], actions[kRemoveColor]};
                break;
            case transferFunctionHandle::kColorBar: items = {actions[kNewColor]}; break;
            default: break;  // a data bound has no menu
        }
        if (items.empty()) return;
        menu = new QMenu(this);
        for (QAction* a : items) menu->addAction(a);
        menu->popup(event->globalPos());
        return;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        dragging = false;
        return;
    }
    if (move && dragging) drag_to(x, y);
}

void transferFunctionWidget::drag_to(int x, int y) {
    // Outside the plot's columns or the widget's height the drag pauses, and lastX and lastY stay.
    // The next accepted move then covers the whole distance since the last accepted one.
    if (x < left || x > left + plotW || y < 0 || y > H) return;
    const double dx = x - lastX, dy = y - lastY;
    transferFunctionHandle& h = handles[size_t(highlighted)];
    const double range = maxValue() - minValue();
    switch (h.kind) {
        case transferFunctionHandle::kColorPoint: {
            // Between its neighbours, so that the list stays in order.
            std::vector<mColorControlPoint>& pts = tf->colorControlPoints;
            const size_t j = size_t(h.index);
            const double lo = j > 0 ? posToX(pts[j - 1].x) : left;
            const double hi = j + 1 < pts.size() ? posToX(pts[j + 1].x) : left + plotW;
            h.x = float(std::clamp(h.x + dx, lo, hi));
            h.rx = h.x - 2;
            // Limited again with the neighbours' stored positions, because the way from position
            // to pixel and back through float can land slightly past them.
            pts[j].x = float(std::clamp(xToPos(h.x), j > 0 ? double(pts[j - 1].x) : 0.0,
                                        j + 1 < pts.size() ? double(pts[j + 1].x) : 1.0));
            break;
        }
        case transferFunctionHandle::kOpacityPoint: {
            std::vector<mOpacityControlPoint>& pts = tf->opacityControlPoints;
            const size_t i = size_t(h.index);
            const double lo = i > 0 ? posToX(pts[i - 1].x) : left;
            const double hi = i + 1 < pts.size() ? posToX(pts[i + 1].x) : left + plotW;
            h.x = float(std::clamp(h.x + dx, lo, hi));
            // Opacities stay within 0..1: the plot's top is full opacity.
            h.y = float(std::clamp(h.y + dy, top, top + plotH));
            h.rx = h.x - kOpacityHandle / 2.0, h.ry = h.y - kOpacityHandle / 2.0;
            pts[i].x = float(std::clamp(xToPos(h.x), i > 0 ? double(pts[i - 1].x) : 0.0,
                                        i + 1 < pts.size() ? double(pts[i + 1].x) : 1.0));
            // With top 25 and plotH 150, y = 100 gives (175 - 100) / 150 = 0.5.
            pts[i].opacity = float(std::clamp(yToOpacity(h.y), 0.0, 1.0));
            updateOpacityCurveHandle();
            break;
        }
        case transferFunctionHandle::kBound: {
            // The minimum stays at or below the maximum.
            const double lo = h.index == 0 ? left : handles[0].x;
            const double hi = h.index == 0 ? handles[1].x : left + plotW;
            h.x = float(std::clamp(h.x + dx, lo, hi));
            h.rx = h.index == 0 ? h.x : h.x - boundWidth();
            // The inverse of valueToX: with a layer range of 200 to 300, left 20 and plotW 360, x
            // = 110 gives 200 + 100 * 90 / 360 = 225. A range below 1e-6 stores the layer's
            // minimum instead.
            const float v = float(minValue() + range * (h.x - left) / plotW);
            if (h.index == 0) tf->dataMin = range < 1e-6 ? float(minValue()) : v;
            else tf->dataMax = range < 1e-6 ? float(minValue()) : v;
            emit domainRangeChanged(tf->dataMin, tf->dataMax, h.index);
            break;
        }
        default: break;  // the curve and the bar do not move
    }
    lastX = x, lastY = y;
    update();
}

void transferFunctionWidget::newOpacityControlPoint() {
    if (!tf) return;
    mOpacityControlPoint p{};
    p.x = float(std::clamp(xToPos(contextX), 0.0, 1.0));
    p.opacity = float(std::clamp(yToOpacity(contextY), 0.0, 1.0));
    auto& pts = tf->opacityControlPoints;
    // upper_bound keeps the list sorted and puts a point with an equal x after the existing one:
    // 0.5 added to 0, 0.5, 1 goes to index 2.
    auto at = std::upper_bound(pts.begin(), pts.end(), p.x,
                               [](float x, const mOpacityControlPoint& q) { return x < q.x; });
    pts.insert(at, p);
    createHandles();
    update();
}

void transferFunctionWidget::removeOpacityControlPoint() {
    // Rebuilding the handles while the menu is open resets contextHandle to -1, and the action
    // then does nothing. h refers into the handles, so its index is used before createHandles
    // clears them.
    if (!tf || contextHandle < 0 || size_t(contextHandle) >= handles.size()) return;
    const transferFunctionHandle& h = handles[size_t(contextHandle)];
    auto& pts = tf->opacityControlPoints;
    if (h.kind != transferFunctionHandle::kOpacityPoint || pts.size() <= kFewestPoints) return;
    pts.erase(pts.begin() + h.index);
    createHandles();
    update();
}

void transferFunctionWidget::newColorControlPoint() {
    if (!tf) return;
    mColorControlPoint p{};
    p.x = float(std::clamp(xToPos(contextX), 0.0, 1.0));
    // Read before the insertion, so the point starts with the colour the function already has
    // there.
    tf->mapColor(p.x, &p.hue, &p.saturation, &p.value);
    auto& pts = tf->colorControlPoints;
    auto at = std::upper_bound(pts.begin(), pts.end(), p.x,
                               [](float x, const mColorControlPoint& q) { return x < q.x; });
    const int i = int(at - pts.begin());
    pts.insert(at, p);
    // A point at or after the new one moves up by one: after an insertion at 2, a picker on 2
    // follows its point to 3. An attached picker is then switched to the new point.
    if (colorPickerIndex >= i) ++colorPickerIndex;
    rebind_picker();  // the list may have moved
    if (colorPicker) {
        colorPickerIndex = i;
        colorPicker->setColorControlPoint(&pts[size_t(i)]);
    }
    createHandles();
    update();
}

void transferFunctionWidget::editColorControlPoint() {
    if (!tf || !colorPicker || contextHandle < 0 || size_t(contextHandle) >= handles.size()) return;
    const transferFunctionHandle& h = handles[size_t(contextHandle)];
    if (h.kind != transferFunctionHandle::kColorPoint) return;
    colorPickerIndex = h.index;
    colorPicker->setColorControlPoint(&tf->colorControlPoints[size_t(h.index)]);
}

void transferFunctionWidget::removeColorControlPoint() {
    if (!tf || contextHandle < 0 || size_t(contextHandle) >= handles.size()) return;
    const transferFunctionHandle& h = handles[size_t(contextHandle)];
    auto& pts = tf->colorControlPoints;
    if (h.kind != transferFunctionHandle::kColorPoint || pts.size() <= kFewestPoints) return;
    const int j = h.index;
    // The picker lets go before the point is erased, since the address then belongs to another
    // point or to none.
    if (j == colorPickerIndex) {
        if (colorPicker) colorPicker->setColorControlPoint(nullptr);
        colorPickerIndex = -1;
    }
    pts.erase(pts.begin() + j);
    // Removing point 1 while the picker is on 3 leaves the same point at 2.
    if (colorPickerIndex > j) --colorPickerIndex;
    rebind_picker();
    createHandles();
    update();
}
