/*
 * Draws a 256-bin histogram with a draggable marker under it and turns mouse positions into
 * isovalues. resizeEvent derives the whole geometry from the widget's size, and painting and hit
 * tests use those stored numbers. xOfValue and valueAt are the two directions of one linear
 * mapping between value and pixel. A drag leaves through the isovalueChanged signal; a typed value
 * comes back in through updateIsovalue.
 */
#include "dialogs/tools/histogramWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "dialogs/dialogText.h"
#include "volume/mGraphicLayerIsosurface.h"

histogramWidget::histogramWidget(mGraphicLayerIsosurface* isoLayer, QWidget* parent)
    : QWidget(parent), layer(isoLayer) {
    // Without tracking, move events arrive only while a button is held, and the tool tip needs
    // them with none held.
    setMouseTracking(true);
    std::fill(normalised, normalised + 256, 0.0f);
    std::fill(counts, counts + 256, 0.0f);
    minValue = maxValue = 0;
    if (layer) {
        // The normalised bins set the bar heights; the raw counts are what the tool tip prints.
        layer->getDataHistogram(normalised, true);
        layer->getDataHistogram(counts, false);
        minValue = layer->dataMin;
        maxValue = layer->dataMax;
    }
}

double histogramWidget::xOfValue(double v) const {
    const double range = double(maxValue) - minValue;
    // A nearly constant field would divide by almost zero. Otherwise, with a width of 1000 and
    // values 0 to 10, left is 50 and plotW 900, so 2.5 falls at x = 275.
    if (range < 1e-6) return left;
    return left + plotW * (v - minValue) / range;
}

double histogramWidget::valueAt(double x) const {
    return minValue + (double(maxValue) - minValue) * (x - left) / plotW;
}

void histogramWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    W = width();
    H = height();
    left = 0.05 * W;
    top = 0.125 * H;
    plotW = 0.9 * W;
    plotH = 0.75 * H;
    // b is the depth of an arrowhead and t its base; dividing by 0.866, about half the root of 3,
    // makes the triangle equilateral. At a width of 1000, b is 40 and t about 46.2.
    const double b = 0.04 * W, t = b / 0.866;
    const double v = layer ? layer->isoParam.isoValue : 0.0;
    markerW = 2 * b + t;
    markerH = t;
    // b + t / 2 is half of markerW, so the marker's centre, not its left edge, sits on the value.
    markerX = xOfValue(v) - b - t / 2;
    markerY = top + plotH;
}

// Emits no signal, so the dialog can call it for a typed value without being called back.
void histogramWidget::updateIsovalue(float v) {
    markerX = xOfValue(v) - 0.5 * markerW;
    update();
}

void histogramWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    drawHistogram(painter);
    drawSlider(painter);
}

void histogramWidget::drawHistogram(QPainter& painter) const {
    const double bar = plotW / 256;
    const double bottom = top + plotH;
    for (int k = 0; k < 256; ++k) {
        // The clamp keeps a bar inside the plot whatever the bin holds.
        const double h = std::max(0.0f, std::min(1.0f, normalised[k])) * plotH;
        if (h <= 0) continue;
        painter.fillRect(QRectF(left + k * bar, bottom - h, bar, h), QColor(0, 201, 201));
    }
    painter.setPen(Qt::white);
    painter.drawLine(QPointF(left, bottom), QPointF(left, H));
    painter.drawLine(QPointF(left + plotW, bottom), QPointF(left + plotW, H));
}

void histogramWidget::drawSlider(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor red(255, 76, 76);
    painter.setPen(red);
    painter.setBrush(red);
    const double b = 0.04 * W, t = markerH, mid = markerY + t / 2;
    const QPointF leftArrow[3] = {
        {markerX, mid}, {markerX + b, markerY}, {markerX + b, markerY + t}};
    painter.drawPolygon(leftArrow, 3);
    // The shaft joins the two arrowheads: t wide and a third of the marker's height.
    painter.drawRect(QRectF(markerX + b, markerY + t / 3, t, t / 3));
    const double right = markerX + markerW;
    const QPointF rightArrow[3] = {{right, mid}, {right - b, markerY}, {right - b, markerY + t}};
    painter.drawPolygon(rightArrow, 3);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Drawn with antialiasing off again, so that the two-pixel line at the marker's centre stays
    // sharp.
    painter.fillRect(QRectF(markerCentre() - 1, top, 2, plotH), Qt::white);
}

void histogramWidget::mousePressEvent(QMouseEvent* event) { do_mouse(event); }

void histogramWidget::mouseReleaseEvent(QMouseEvent* event) { do_mouse(event); }

void histogramWidget::mouseMoveEvent(QMouseEvent* event) {
    const double x = event->pos().x();
    if (event->buttons() == Qt::NoButton && x >= left && x <= left + plotW &&
        double(maxValue) - minValue > 1e-6) {
        // The right edge of the plot computes as bin 256, one past the end, and is counted in bin
        // 255.
        const int bin = std::min(255, int((x - left) / (plotW / 256)));
        toolTipText = QString::asprintf("Data:%s\nHistogram:%.0f",
                                        number_text(valueAt(x), 1e-9).toLatin1().constData(),
                                        double(counts[bin]));
        QToolTip::showText(event->globalPos(), toolTipText, this);
    }
    do_mouse(event);
}

void histogramWidget::do_mouse(QMouseEvent* event) {
    const int x = event->pos().x(), y = event->pos().y();
    if (event->type() == QEvent::MouseButtonPress) {
        // The whole bounding box can be grabbed, including the corners around the arrowheads.
        if (event->button() == Qt::LeftButton && !dragging &&
            QRectF(markerX, markerY, markerW, markerH).contains(event->pos())) {
            dragging = true;
            lastX = x;
            lastY = y;
        }
        return;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        dragging = false;
        return;
    }
    if (event->type() != QEvent::MouseMove || !dragging) return;
    // Moves outside the plot's width or the widget's height are skipped without updating lastX. If
    // the pointer leaves after x = 100 and returns at 140, the marker makes up the full 40 pixels
    // at once.
    if (x < 0.05 * W || x > 0.95 * W || y < 0 || y > H) return;
    markerX += x - lastX;
    emit isovalueChanged(float(valueAt(x)));
    lastX = x;
    lastY = y;
    update();
}
