/*
 * Holds the diagram's state: which station is current, the axis ranges, the colours and what is
 * shown. Stations are chosen by id, and data.stations and physics run in parallel, so an index
 * found in one serves the other. Each range setter first tests the new value with
 * scaleWouldBeValid, then stores it and calls setSize, which derives the pixel scales from the
 * ranges. A range changed without that call leaves the mapping on the old scale.
 */
#include "sounding/mGraphicTlogp.h"

#include <cmath>
#include <cstdio>

// Shared by all diagrams and rewritten by setSize, so a new diagram starts at the size last set.
int mGraphicTlogp::widget_width = 540;
int mGraphicTlogp::widget_height = 450;

mGraphicTlogp::mGraphicTlogp(const tag_micaps_data5& soundings) : data(soundings) { init(); }

mGraphicTlogp::~mGraphicTlogp() = default;

// The order matters: setSize divides by the ranges, so they must be set first, and the physics
// call at the end needs current_station.
void mGraphicTlogp::init() {
    current_station = data.station_count > 0 && !data.stations.empty() ? data.stations[0].id : -1;
    param.init();
    colorFigure = 0x404040;
    colorBackground = 0xffffffff;
    skewAbscissa = false;
    foldOrdinate = false;
    t_min = -80;
    t_max = 40;
    t_min_skew = -20;
    p_min_upper = 40;
    p_max_upper = 220;
    p_min_lower = 200;
    p_max_lower = 1060;
    show_flag = TLOGP_SHOW_DIAGRAM;
    colorCapePositive = 0xff2100;
    colorCapeNegative = 0x8eb4e3;
    setSize(widget_width, widget_height);
    upperLevelLabels = {8, 10, 20, 40, 50, 60, 80, 100, 120, 140, 170, 185, 200};
    lowerLevelLabels = {40, 50, 100, 200, 250, 300, 400, 500, 600, 700, 850, 925, 1000};
    create_tlogp_physics(data, physics, current_station);
}

const tag_tlogp_station* mGraphicTlogp::currentStation() const {
    // Bounded by both the declared count and the real vector length, since the two may differ.
    for (int i = 0; i < data.station_count && i < int(data.stations.size()); ++i)
        if (data.stations[i].id == current_station) return &data.stations[i];
    return nullptr;
}

const tag_physics_station* mGraphicTlogp::currentPhysics() const {
    for (int i = 0; i < data.station_count && i < int(data.stations.size()); ++i)
        if (data.stations[i].id == current_station)
            return i < int(physics.size()) ? &physics[i] : nullptr;
    return nullptr;
}

std::vector<int> mGraphicTlogp::getStationIDs() const {
    std::vector<int> ids;
    for (int i = 0; i < data.station_count && i < int(data.stations.size()); ++i)
        ids.push_back(data.stations[i].id);
    return ids;
}

int mGraphicTlogp::getCurrentStationIndex() const {
    for (int i = 0; i < data.station_count && i < int(data.stations.size()); ++i)
        if (data.stations[i].id == current_station) return i;
    return 0;
}

void mGraphicTlogp::setCurrentStationIndex(int index) {
    // An index out of range is ignored and the current station stays.
    if (index >= 0 && index < data.station_count && index < int(data.stations.size()))
        current_station = data.stations[index].id;
}

void mGraphicTlogp::computeTlogpPhysics() {
    for (int i = 0; i < data.station_count && i < int(data.stations.size()); ++i)
        if (data.stations[i].id == current_station) {
            if (i < int(physics.size())) compute_tlogp_physics(data.stations[i], physics[i]);
            return;
        }
}

bool mGraphicTlogp::skewedLayout() const {
    // The switch may be on while a profile is shown; the skew then has no effect on the layout,
    // but is kept for the return to the diagram.
    return skewAbscissa && (show_flag & TLOGP_SHOW_DIAGRAM);
}

float mGraphicTlogp::leftTemperature() const { return skewedLayout() ? t_min_skew : t_min; }

// The scale of both axes must be positive and finite.
bool mGraphicTlogp::scaleWouldBeValid(float tMin, float tMax, float tMinSkew, bool skew, int flag,
                                      float pTop, float pBottom) const {
    // The left edge actually in force. The maximum must exceed both this and tMin, so that
    // switching modes still leaves a range.
    const float left = skew && (flag & TLOGP_SHOW_DIAGRAM) ? tMinSkew : tMin;
    if (!std::isfinite(tMin) || !std::isfinite(tMax) || !std::isfinite(tMinSkew)) return false;
    if (!(tMax > tMin) || !(tMax > left)) return false;
    return std::isfinite(pTop) && std::isfinite(pBottom) && pTop > 0 && pBottom > pTop;
}

bool mGraphicTlogp::setMinTemp(float t) {
    if (!scaleWouldBeValid(t, t_max, t_min_skew, skewAbscissa, show_flag, p_min_lower, p_max_lower))
        return false;
    t_min = t;
    setSize(widget_width, widget_height);
    return true;
}

bool mGraphicTlogp::setMaxTemp(float t) {
    if (!scaleWouldBeValid(t_min, t, t_min_skew, skewAbscissa, show_flag, p_min_lower, p_max_lower))
        return false;
    t_max = t;
    setSize(widget_width, widget_height);
    return true;
}

bool mGraphicTlogp::setLowerPressure(float p) {
    if (!scaleWouldBeValid(t_min, t_max, t_min_skew, skewAbscissa, show_flag, p_min_lower, p))
        return false;
    p_max_lower = p;
    setSize(widget_width, widget_height);
    // Must follow setSize, as it uses the new gridspace_y. The folded scale shares that gridspace,
    // so its bottom moves to keep the ratio of the main one: with 200 to 1000 hPa the ratio is 5,
    // and a folded top of 40 gives a bottom of 200.
    p_max_upper = float(p_min_upper * std::exp(height / double(gridspace_y)));
    std::fprintf(stderr, "p_max_upper = %.1f\n", p_max_upper);
    return true;
}

bool mGraphicTlogp::setUpperPressure(float p) {
    if (!scaleWouldBeValid(t_min, t_max, t_min_skew, skewAbscissa, show_flag, p, p_max_lower))
        return false;
    p_min_lower = p;
    setSize(widget_width, widget_height);
    // Here the folded bottom is held and its top moves: with 212 to 1060 hPa the ratio is 5, so a
    // bottom of 220 gives a top of 44.
    p_min_upper = float(p_max_upper / std::exp(height / double(gridspace_y)));
    std::fprintf(stderr, "p_min_upper = %.1f\n", p_min_upper);
    return true;
}

bool mGraphicTlogp::toggleSkewAbscissa() {
    // Tests the flipped switch before changing it. With t_max at -25 and t_min_skew at -20 the
    // skewed range would be empty, so the switch stays off.
    if (!scaleWouldBeValid(t_min, t_max, t_min_skew, !skewAbscissa, show_flag, p_min_lower,
                           p_max_lower))
        return false;
    skewAbscissa = !skewAbscissa;
    setSize(widget_width, widget_height);
    return true;
}

void mGraphicTlogp::toggleBackgroundColor() {
    // A background other than this black, whatever its colour, turns black at the first toggle.
    if (colorBackground == 0xff000000u) {
        colorFigure = 0x404040;
        colorBackground = 0xffffffff;
    } else {
        colorFigure = 0xc0c0c0;
        colorBackground = 0xff000000;
    }
}

// The first matching group wins when several bits are set, and a flag matching none leaves the
// ranges alone. Only the ranges change here; the caller must run setSize afterwards.
void mGraphicTlogp::setTRange(int flag) {
    if (flag & TLOGP_SHOW_DIAGRAM) {
        t_min = -80;
        t_max = 40;
        t_min_skew = -20;
    } else if (flag & 0xf0) {
        t_min = 0;
        t_max = 30;
    } else if (flag & 0x17700) {
        t_min = 0;
        t_max = 100;
    } else if (flag & TLOGP_SHOW_F) {
        t_min = 0;
        t_max = 10;
    } else if (flag & TLOGP_SHOW_TW) {
        t_min = -20;
        t_max = 40;
    }
}

void mGraphicTlogp::setShowFlag(int flag) {
    show_flag = flag;
    // The new flag and ranges both feed setSize, which picks the left edge by them, so it comes
    // last of the three.
    setTRange(flag);
    setSize(widget_width, widget_height);
    for (int e = TLOGP_Q; e <= TLOGP_TW; ++e)
        param[e].visible = (flag & tlogp_profile_show_bit(e)) != 0;
}
