/*
 * Draws one station's winds in two ways, as a hodograph dial and as bars of speed against log
 * pressure. The pane paints nothing itself: it holds the diagram pointer, and both child widgets
 * ask it for currentPhysics() at each paint, so a new diagram or station shows only once they
 * repaint. Each child stores its pixel geometry in resizeEvent and settles its speed scale in
 * paintEvent before placing a wind with it. Levels get their colours through the same two band
 * functions, so a level looks alike in both charts.
 */
#include "sounding/WindDisplayWidget.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "analysis/tlogp_physics.h"
#include "analysis/tlogp_thermo.h"
#include "sounding/mGraphicTlogp.h"

namespace {

const double kMissing = 9999;

// Compares in single precision, so a 9999 that picked up a tiny error on the way still counts as
// missing: 9999.0002 rounds to the float 9999.
bool missingSingle(double value) { return float(value) == float(kMissing); }

}  // namespace

// The bounds are strict: a level at exactly 700 falls in band 1, and one at exactly 200 in band 4.
int windPressureBand(double p) {
    if (p > 700) return 0;
    if (p > 500) return 1;
    if (p > 300) return 2;
    if (p > 200) return 3;
    return 4;
}

QColor windBandColor(int band) {
    static const QColor colors[5] = {QColor(255, 0, 0), QColor(0, 176, 80), QColor(0, 255, 255),
                                     QColor(0, 0, 255), QColor(112, 48, 160)};
    // The clamp keeps the index inside the table: -1 gives the first colour and 9 the last.
    return colors[std::min(std::max(band, 0), 4)];
}

int windDialScale(double largestComponent) {
    // The result is a multiple of 3, so the three rings get whole-number labels. A component of
    // 10.4 gives n = 11 and a scale of 12; 11.5 gives n = 12, which still moves up, to 15. With no
    // wind, 0 gives 3, so the scale is not zero when the dial divides by it.
    const int n = int(largestComponent + 1);
    return n - n % 3 + 3;
}

int windBarAxisMaximum(double largestSpeed) {
    // A multiple of 4 keeps the labels at the quarters whole: 10.4 gives n = 11 and a maximum of
    // 12, while 12 gives n = 13 and 16.
    const int n = int(largestSpeed + 1);
    return (n / 4 + 1) * 4;
}

WindDisplayWidget::WindDisplayWidget(mGraphicTlogp* diagram, QWidget* parent)
    : QWidget(parent), diagram_(diagram) {
    setupUi();
}

void WindDisplayWidget::setupUi() {
    dial_ = new windDashboardWidget(this);
    dial_->setMinimumSize(160, 160);
    bars_ = new windBarWidget(this);
    bars_->setMinimumSize(160, 200);
    // Adding the charts to the splitter makes it their parent, so they reach the pane through
    // their own owner_ pointer and not through parentWidget(). Qt's parent chain deletes them all
    // with the pane.
    QSplitter* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(dial_);
    splitter->addWidget(bars_);
    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
}

const tag_physics_station* WindDisplayWidget::currentPhysics() const {
    if (!diagram_) return nullptr;
    // The pointer leads into the diagram's own physics vector and must not be kept past a change
    // to it. With duplicate ids the first entry wins.
    for (const tag_physics_station& s : diagram_->physics)
        if (s.id == diagram_->current_station) return &s;
    return nullptr;
}

windDashboardWidget::windDashboardWidget(WindDisplayWidget* owner)
    : QWidget(owner), owner_(owner) {}

void windDashboardWidget::resizeEvent(QResizeEvent* event) {
    width_ = float(width());
    height_ = float(height());
    centreX_ = width_ * 0.5f;
    centreY_ = height_ * 0.5f;
    // At 0.45 of the shorter side, the backing disc of 1.04 radii reaches 0.468 of that side from
    // the centre and still fits in the widget.
    radius_ = std::min(width_, height_) * 0.45f;
    QWidget::resizeEvent(event);
}

void windDashboardWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillRect(rect(), Qt::white);
    const tag_physics_station* station = owner_->currentPhysics();
    struct Tip {
        QPointF at;
        int band;
    };
    std::vector<Tip> tips;
    if (station) {
        // Two passes are needed: the scale depends on the largest component of all the levels, so
        // no tip can be placed until the first pass is done. Both passes must skip the same
        // levels.
        double largest = 0;
        for (const tag_physics_layer& l : station->layers) {
            if (missingSingle(l.wind_speed) || missingSingle(l.wind_dir)) continue;
            largest = std::max({largest, std::fabs(u(l.wind_speed, l.wind_dir)),
                                std::fabs(v(l.wind_speed, l.wind_dir))});
        }
        scale_ = windDialScale(largest);
        for (const tag_physics_layer& l : station->layers) {
            if (missingSingle(l.wind_speed) || missingSingle(l.wind_dir)) continue;
            const double du = u(l.wind_speed, l.wind_dir), dv = v(l.wind_speed, l.wind_dir);
            // Screen y grows downwards, hence the minus for dv. With a scale of 12, a component of
            // 6 lies half a radius from the centre.
            tips.push_back(
                {QPointF(centreX_ + du * radius_ / scale_, centreY_ - dv * radius_ / scale_),
                 windPressureBand(l.p)});
        }
    }
    const QPointF centre(centreX_, centreY_);
    painter.setPen(QColor(150, 150, 200));
    painter.setBrush(QColor(235, 234, 239));
    painter.drawEllipse(centre, 1.04 * radius_, 1.04 * radius_);
    painter.setBrush(Qt::NoBrush);
    for (int i = 1; i <= 3; ++i) {
        painter.drawEllipse(centre, i * radius_ / 3, i * radius_ / 3);
        // The factor is the cosine of 45 degrees, which puts each label on its ring at the upper
        // left, clear of the two axes.
        painter.drawText(QPointF(centreX_ - i * radius_ * 0.7071067811865569 / 3,
                                 centreY_ - i * radius_ * 0.7071067811865381 / 3),
                         QString("%1").arg(i * (scale_ / 3)));
    }
    painter.drawLine(QPointF(centreX_ - radius_, centreY_), QPointF(centreX_ + radius_, centreY_));
    painter.drawLine(QPointF(centreX_, centreY_ - radius_), QPointF(centreX_, centreY_ + radius_));
    // Written as j + 1 < size because size() - 1 would wrap round for an empty list. Each segment
    // takes the band colour of its first level; missing levels left no tip, so the line runs
    // straight across them.
    for (size_t j = 0; j + 1 < tips.size(); ++j) {
        QPen pen(windBandColor(tips[j].band), 2, j % 2 == 0 ? Qt::SolidLine : Qt::DashLine);
        painter.setPen(pen);
        painter.drawLine(tips[j].at, tips[j + 1].at);
    }
}

windBarWidget::windBarWidget(WindDisplayWidget* owner) : QWidget(owner), owner_(owner) {}

void windBarWidget::resizeEvent(QResizeEvent* event) {
    left_ = top_ = margin_;
    plotWidth_ = width() - 2 * margin_;
    plotHeight_ = height() - 2 * margin_;
    // The scale spans 200 to 1060 hPa, the first and last entries of levels_, so those two lines
    // fall on the plot's top and bottom edges.
    pixelsPerLogPressure_ = float(plotHeight_ / (std::log(1060.0) - std::log(200.0)));
    QWidget::resizeEvent(event);
}

float windBarWidget::yOfPressure(double p) const {
    // In a widget 212 pixels high the plot takes 200, about 119.9 per unit of ln p, so 500 hPa
    // lands near y = 115.9. Pressures below 200 come out above the plot.
    return float(pixelsPerLogPressure_ * (std::log(p) - std::log(200.0)) + top_);
}

void windBarWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::white);
    const tag_physics_station* station = owner_->currentPhysics();
    if (station) {
        double largest = 0;
        for (const tag_physics_layer& l : station->layers)
            if (l.wind_speed != kMissing) largest = std::max(largest, l.wind_speed);
        axisMaximum_ = float(windBarAxisMaximum(largest));
    }
    // Has to follow the axis update above, or the bars would be drawn to the previous station's
    // scale. Without a station the last maximum stays in use.
    pixelsPerSpeed_ = plotWidth_ / axisMaximum_;
    QFont font;
    font.setFamily("Arial");
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const QColor grey(128, 128, 128);
    painter.setPen(QPen(grey, 1, Qt::SolidLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(left_ - margin_ / 2, top_ - margin_ / 2, plotWidth_ + margin_,
                            plotHeight_ + margin_));
    painter.drawRect(QRectF(left_, top_, plotWidth_, plotHeight_));
    QPen dashed(grey, 1, Qt::CustomDashLine);
    dashed.setDashPattern({4, 4});
    painter.setPen(dashed);
    for (int level : levels_) {
        const float y = yOfPressure(level);
        painter.drawLine(QPointF(left_, y), QPointF(left_ + plotWidth_, y));
        const QString text = QString("%1").arg(level);
        painter.drawText(QPointF(left_ + plotWidth_ - metrics.horizontalAdvance(text), y), text);
    }
    // Lines stand at 0, 1/4, 1/2 and 3/4 of the axis; for a maximum of 12 the labels read 0, 3, 6
    // and 9, and the right edge has none.
    for (int i = 0; i < 4; ++i) {
        const float x = plotWidth_ * i * 0.25f + left_;
        painter.drawLine(QPointF(x, top_), QPointF(x, top_ + plotHeight_));
        const QString text = QString("%1").arg(double(axisMaximum_) * i * 0.25);
        painter.drawText(QPointF(x, top_ + metrics.height() - margin_), text);
        painter.drawText(QPointF(x, top_ + plotHeight_), text);
    }
    // Without a station the empty axes remain on view.
    if (!station) return;
    for (const tag_physics_layer& l : station->layers) {
        if (l.wind_speed == kMissing) continue;
        const float y = yOfPressure(l.p);
        painter.setPen(QPen(windBandColor(windPressureBand(l.p)), 2, Qt::SolidLine));
        painter.drawLine(QPointF(left_, y), QPointF(l.wind_speed * pixelsPerSpeed_ + left_, y));
    }
}
