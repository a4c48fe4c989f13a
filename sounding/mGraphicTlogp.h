// The skew-T/log-p diagram of one type-5 sounding file: its own copy of the
// soundings, the physics of each station, the element styles, axis ranges
// and the screen geometry of the widget that shows it. Draws in the
// canvas's pixels (origin top left, y downwards) through mgral only.
#ifndef TALVIX_SOUNDING_MGRAPHICTLOGP_H
#define TALVIX_SOUNDING_MGRAPHICTLOGP_H

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/tlogp_physics.h"
#include "data/tag_micaps_data5.h"
#include "graphics/mGraphicComponent.h"
#include "sounding/tagGraphicTlogpParam.h"

class mGraphicTlogp : public mGraphicComponent {
  public:
    explicit mGraphicTlogp(const tag_micaps_data5& soundings);
    ~mGraphicTlogp() override;
    mGraphicTlogp(const mGraphicTlogp&) = delete;
    mGraphicTlogp& operator=(const mGraphicTlogp&) = delete;

    void init();  // defaults, geometry, labels, physics of the first station

    void Draw() override;
    void OnProjChange() override {}
    std::string name() const override { return "tlogp"; }

    // Stations.
    std::vector<int> getStationIDs() const;
    int getCurrentStationIndex() const;  // 0 when no station has current_station's id
    void setCurrentStationIndex(int index);
    void computeTlogpPhysics();  // of the current station, once

    // Geometry and ranges. The range setters refuse (false, nothing changed)
    // values that leave no scale: an empty or inverted range, or a pressure
    // that is not positive.
    void setSize(int w, int h);
    bool setMinTemp(float t);
    bool setMaxTemp(float t);
    bool setLowerPressure(float p);  // bottom, hPa
    bool setUpperPressure(float p);  // top, hPa
    bool toggleSkewAbscissa();       // false when the skewed range would be empty
    void toggleBackgroundColor();
    void setShowFlag(int flag);
    void setTRange(int flag);

    // Pixel to temperature and pressure.
    float x2t(float x) const;
    float x2t_skew(float x, float y) const;
    float y2p(float y) const;

    // Pixel positions of the mapping: main and folded scale, unskewed and skewed.
    float yOfP(double p) const;
    float yUpOfP(double p) const;
    float xOfT(double t) const;
    float xSkewBottom(double t) const;                // skewed, at the bottom row
    float xOf(double t, float y, bool folded) const;  // by the skew switch

    static void drawLine(float x1, float y1, float x2, float y2);

    // Settings block (43 lines). readSettings takes the 43 lines, checks
    // them and changes the diagram only when all are sound; false otherwise.
    void writeSettings(std::ostream& out) const;
    bool readSettings(std::istream& in);

    tagGraphicTlogpParam param;
    unsigned int colorFigure;
    unsigned int colorBackground;
    bool skewAbscissa;
    bool foldOrdinate;
    float t_min, t_max;  // deg C, or the profile quantity
    float t_min_skew;
    float p_min_upper, p_max_upper;  // hPa, folded part
    float p_min_lower, p_max_lower;  // hPa, top and bottom
    tag_micaps_data5 data;
    std::vector<tag_physics_station> physics;  // one per station, record order
    int current_station;                       // station id; -1 without stations
    int show_flag;
    float gridspace_x;  // pixels per degree
    float gridspace_y;  // pixels per unit of ln p
    int x_origin, y_origin;
    int width, height;
    std::vector<float> upperLevelLabels;
    std::vector<float> lowerLevelLabels;
    unsigned int colorCapePositive;
    unsigned int colorCapeNegative;
    std::vector<float> stratX, stratY;    // last drawn temperature curve
    std::vector<float> statusX, statusY;  // last drawn state curve

    static int widget_width;
    static int widget_height;

    // Element drawers, called by Draw.
    void drawCoordinate();
    void drawGrid();
    void drawDryAdiabat();
    void drawWetAdiabat();
    void drawIsoHumidity();
    void drawStatus();
    void drawStrat();
    void drawCAPE();
    void drawWind();
    void drawSpecialHeight();
    void drawTitle();
    void drawQ();
    void drawQs();
    void drawE();
    void drawEs();
    void drawTheta();
    void drawThetaSe();
    void drawThetaSes();
    void drawTd();
    void drawTsigma();
    void drawTsigmas();
    void drawRH();
    void drawF();
    void drawTw();

  private:
    const tag_tlogp_station* currentStation() const;  // null when none
    const tag_physics_station* currentPhysics() const;
    bool skewedLayout() const;  // skew applies: switch on and diagram mode
    float leftTemperature() const;
    bool scaleWouldBeValid(float tMin, float tMax, float tMinSkew, bool skew, int flag, float pTop,
                           float pBottom) const;
    void setElementStyle(int element) const;
    void drawProfile(int element, double (*value)(const tag_physics_layer&));
};

std::ostream& operator<<(std::ostream& out, const mGraphicTlogp& diagram);
// Sets the stream's failbit when the block is refused; the block's lines are
// consumed all the same, so a caller may clear the state and read on.
std::istream& operator>>(std::istream& in, mGraphicTlogp& diagram);

#endif
