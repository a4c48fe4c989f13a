#ifndef GRAPHICS_MGRAPHICLINESEGMENT_H
#define GRAPHICS_MGRAPHICLINESEGMENT_H

#include <iosfwd>
#include <string>

#include "graphics/mGraphicComponent.h"
#include "mgral/GRAPHICS_DIMENSION.h"

// A straight line between two geographic points: the cross-section line of
// drawing tool 170, whose ends are labelled with their coordinates. Its
// drawing is recorded once for the current view and projection, and again
// whenever either changes.
class mGraphicLinesegment : public mGraphicComponent {
  public:
    static constexpr unsigned int kDefaultColor = 0xffff0000;  // opaque red
    static constexpr int kDefaultWidth = 4;                    // pixels
    static constexpr int kCrossSectionCode = 170;

    mGraphicLinesegment(int code, float x0, float y0, float x1, float y1);
    mGraphicLinesegment(int code, float x0, float y0, float x1, float y1, unsigned int colour,
                        int width, int style);
    mGraphicLinesegment(const mGraphicLinesegment& other);  // same id, own batch list
    mGraphicLinesegment& operator=(const mGraphicLinesegment& other);
    ~mGraphicLinesegment() override;

    mGraphicComponent* Clone() const override;
    void Draw() override;
    void OnProjChange() override;        // records again
    void OnDimensionChanged() override;  // records again
    void GenBatchList() override;        // records again
    unsigned int color() const override { return colour; }
    std::string name() const override { return "linesegment"; }
    bool PointOnObject(float lon, float lat, float tolerance) const override;  // degrees
    void OffsetPosition(float dx, float dy, float dz) override;  // degrees; dz ignored

    void create_symbol_list();    // records the drawing when none is kept
    void recreate_symbol_list();  // deletes it and records it again
    // Projects two geographic points and draws the line between them now.
    static void DrawLine(float x0, float y0, float x1, float y1);

    unsigned int colour;      // 0xAARRGGBB, when not highlighted
    int line_width;           // pixels
    int line_style;           // 0 solid, else a 16-bit stipple pattern
    float x0, y0, x1, y1;     // first and second end: longitude, latitude (degrees)
    int code;                 // drawing tool code
    unsigned int batch_list;  // 0 when none could be made

  private:
    void delete_symbol_list();
    void draw_end_labels() const;
    GRAPHICS_DIMENSION recorded_dimension;  // view the batch list was recorded for
};

// One line: "linesegment", the code, the four coordinates, colour, width and style.
std::ostream& operator<<(std::ostream& out, const mGraphicLinesegment& line);
// Reads that line into the element and records its drawing again.
std::istream& operator>>(std::istream& in, mGraphicLinesegment& line);

#endif
