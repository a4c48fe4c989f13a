/*
 * Paints a scaled model of the page straight from a layoutManager it does not own. Each paint
 * first fits the page into the widget with pageRect() and then scales the three rectangles into it
 * with mapped(). Nothing is cached, so whoever changes the layout or currentTab must call
 * update().
 */
#include "dialogs/tools/layoutPreviewWidget.h"

#include <QPainter>

#include "graphics/layoutManager.h"

layoutPreviewWidget::layoutPreviewWidget(layoutManager* l, QWidget* parent)
    : QWidget(parent), layout(l) {}

QRect layoutPreviewWidget::pageRect(const layoutManager& l, int width, int height) {
    const int ww = l.WindowRect.width, wh = l.WindowRect.height;
    // A window without size has no proportions to keep.
    if (ww <= 0 || wh <= 0 || width <= 0 || height <= 0) return QRect();
    const float aspect = float(wh) / float(ww);
    // Cross-multiplied comparison of proportions. A 1000x500 window in a 300x300 widget gives
    // 300000 > 150000, so the width limits and the page is 300x150; otherwise the height limits.
    if (float(ww) * float(height) > float(wh) * float(width))
        return QRect(0, 0, width, int(float(width) * aspect));
    return QRect(0, 0, int(float(height) / aspect), height);
}

QRect layoutPreviewWidget::mapped(const layoutManager& l, const QRect& page, int x, int y, int w,
                                  int h) {
    // Divides by the window size, so call it only with a non-empty page from pageRect(). With the
    // 1000x500 window and 300x150 page, x 250 becomes 75 and y 125 becomes 37, the fraction being
    // cut off.
    const float ww = float(l.WindowRect.width), wh = float(l.WindowRect.height);
    const float pw = float(page.width()), ph = float(page.height());
    return QRect(int(float(x) / ww * pw), int(float(y) / wh * ph), int(float(w) / ww * pw),
                 int(float(h) / wh * ph));
}

void layoutPreviewWidget::paintEvent(QPaintEvent*) {
    if (!layout) return;
    const QRect page = pageRect(*layout, width(), height());
    if (page.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillRect(page, QColor(255, 255, 255));
    // The order is that of currentTab. Later rectangles are painted over earlier ones.
    const tagLayoutRect* rects[3] = {&layout->TitleRect, &layout->CanvasRect, &layout->LegendRect};
    painter.setPen(QPen(QColor(0, 0, 0), 1));
    for (int i = 0; i < 3; ++i) {
        const tagLayoutRect& r = *rects[i];
        const QRect shown = mapped(*layout, page, r.x, r.y, r.width, r.height);
        painter.drawRect(shown);
        if (i == currentTab) painter.fillRect(shown, QColor(128, 128, 128));
    }
}
