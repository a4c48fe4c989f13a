#ifndef GRAPHICS_CHART_MGRAPHICTEXT_H
#define GRAPHICS_CHART_MGRAPHICTEXT_H

#include <string>

#include "graphics/mGraphicComponent.h"
#include "graphics/mLabelPlacer.h"

enum GRAPHICS_TEXT_ALIGNMENT {
    GRAPHICS_TEXT_ALIGN_LEFT = 0,
    GRAPHICS_TEXT_ALIGN_CENTER = 1,
    GRAPHICS_TEXT_ALIGN_RIGHT = 2,
};

// A text of the chart at a longitude and latitude, or, for drawing tool code
// 172 (page texts), at a position in device pixels.
class mGraphicText : public mGraphicComponent {
  public:
    static constexpr int kDeviceTextCode = 172;
    static constexpr int kNoteCode = 152;  // a chart's note
    static constexpr unsigned int kDefaultColor =
        0xff000000;  // codes without a colour of their own

    // Default style: size 16, centred, colour by code.
    mGraphicText(int code, float x, float y, const char* text);
    mGraphicText(int code, float x, float y, const std::string& text);
    mGraphicText(int code, float x, float y, const char* text, unsigned int colour,
                 unsigned int size, GRAPHICS_TEXT_ALIGNMENT alignment);
    mGraphicText(int code, float x, float y, const std::string& text, unsigned int colour,
                 unsigned int size, GRAPHICS_TEXT_ALIGNMENT alignment);

    mGraphicComponent* Clone() const override;
    void Draw() override;
    void OnProjChange() override {}
    bool PointOnObject(float px, float py, float tolerance) const override;
    void OffsetPosition(float dx, float dy, float dz) override;
    unsigned int color() const override { return colour; }
    std::string name() const override { return "text"; }

    void set_text(const std::string& text);  // refills wtext
    // Where the text lies on screen (device pixels, an estimate from its length and size);
    // false when it has no place in the view.
    bool screen_box(mScreenBox* box) const;
    // Under a note on the flat chart; offset: the text's alignment as drawString takes it.
    void draw_note_outline(const tag_mpoint& p, float offset) const;
    void draw_scene_text(const tag_mpoint& p, float offset) const;

    int code;
    float x, y;
    std::string text;    // as the caller passed it (UTF-8 or GBK)
    std::wstring wtext;  // empty when the text does not convert
    unsigned int colour;
    unsigned int size;  // points; above 30 the bigger font is used
    GRAPHICS_TEXT_ALIGNMENT alignment;

  private:
    void init(int code, float x, float y, const std::string& text);
    bool scene_position(tag_mpoint* out) const;
};

#endif
