#ifndef GRAPHICS_CHART_MGRAPHICLINESTRIP_H
#define GRAPHICS_CHART_MGRAPHICLINESTRIP_H

#include <string>
#include <vector>

#include "graphics/mGraphicComponent.h"

struct tag_mpointex;
class mLineView;

// A drawn polyline of the chart (front, trough, arrow, isoline line ...). The
// drawing tool code picks the symbol drawn along it. Vertices are degrees and
// are projected again on every draw, in whichever view is current.
class mGraphicLinestrip : public mGraphicComponent {
  public:
    // Codes the default-style table leaves out: black lines.
    static constexpr unsigned int kDefaultColor = 0xff000000;

    // Colour and width from the default style of the code, solid.
    mGraphicLinestrip(int code, int count, const float* lon, const float* lat);
    mGraphicLinestrip(int code, int count, const float* lon, const float* lat, unsigned int colour,
                      int width, int style);

    mGraphicComponent* Clone() const override;
    void Draw() override;
    void OnProjChange() override {}
    void GenBatchList() override {}
    unsigned int color() const override { return colour; }
    std::string name() const override { return "linestrip"; }
    bool PointOnObject(float lon, float lat, float tolerance) const override;  // degrees
    void OffsetPosition(float dx, float dy, float dz) override;

    // Nothing is kept between draws; the reshape path calls these all the same.
    static void create_symbol_list() {}
    static void recreate_symbol_list() {}

    void DrawLineSymbol(int code);

    unsigned int colour;  // 0xAARRGGBB, when not highlighted
    int line_width;       // pixels
    int line_style;       // 0 solid, else a 16-bit stipple pattern
    int point_count;
    std::vector<float> longitudes;  // degrees
    std::vector<float> latitudes;   // degrees
    int code;                       // drawing tool code

  private:
    void init(int code, int count, const float* lon, const float* lat);
    void draw_label_35c();

    // Plain line and fronts.
    void DrawLine(int count, const float* lon, const float* lat);
    void DrawFront(int code, int count, const float* lon, const float* lat);
    void DrawDryline(int count, const float* lon, const float* lat, unsigned int colour);
    void DrawTempTrough(int count, const float* lon, const float* lat, unsigned int colour);
    // Rails.
    void DrawArrow(int count, const float* lon, const float* lat, bool wide);
    void DrawDoubleline(int count, const float* lon, const float* lat, bool rungs);
    void DrawJetCore(int count, const float* lon, const float* lat, unsigned int colour);
    // Ticks.
    void DrawFrostline(int count, const float* lon, const float* lat);
    void DrawBars(int count, const float* lon, const float* lat);
    // Waves.
    void DrawSineWave(int count, const float* lon, const float* lat);
    // Shape rows and areas.
    void DrawLineWithSymbols(int count, const float* lon, const float* lat, int shape,
                             bool drawLine);
    void DrawConvergence(int count, const float* lon, const float* lat, unsigned int colour);
    void DrawFilledArea(int count, const float* lon, const float* lat);
    void DrawTemp35c(int count, const float* lon, const float* lat);
};

// Filled or outlined semicircle on the chord a-b, bulging to the right of a -> b.
void DrawSemicircle(const mLineView& view, const tag_mpointex* a, const tag_mpointex* b,
                    unsigned int colour, bool outline);
// Filled triangle on the chord a-b, its apex to the left of a -> b.
void DrawTriangle(const mLineView& view, const tag_mpointex* a, const tag_mpointex* b,
                  unsigned int colour);
// The points as one line strip.
void DrawBaseline(const tag_mpointex* points, int count);

#endif
