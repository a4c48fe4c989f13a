/*
 * Records the line as a batch list of projected points and replays it at each draw. Colour, width
 * and stipple are set outside the list, so changing them or highlighting the line needs no new
 * recording. Moving, assigning, reading and changes of projection or view all end in
 * recreate_symbol_list, because the recorded points belong to the old ends or the old view; code
 * that writes the public coordinates directly must call it too. When no list can be made, Draw
 * projects the line afresh each time.
 */
#include "graphics/mGraphicLinesegment.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <istream>
#include <memory>
#include <ostream>
#include <vector>

#include "graphics/chart/mChartPoint.h"
#include "graphics/mLineLabels.h"
#include "mgral/mgral.h"
#include "util/mGeometry.h"

namespace {

// The points that draw the segment in the current view: the straight line in
// longitude and latitude, where a cross section samples, laid in steps of at
// most one degree. Projected it bends (conic maps), and on the globe a chord
// between far ends would pass below the surface.
std::vector<tag_mpoint> view_points(float x0, float y0, float x1, float y1) {
    const double length = std::hypot(double(x1) - x0, double(y1) - y0);
    // A length of 2.5 degrees gives 3 steps and 4 points. The small subtraction keeps rounding
    // noise from adding a step: 3.0000001 still gives 3. Equal ends or a length that is not finite
    // give one step, and the cap of 720 bounds the point count for huge lengths, whose steps then
    // exceed one degree.
    const int steps =
        std::isfinite(length) ? std::max(1, int(std::ceil(std::min(length, 720.0) - 1e-6))) : 1;
    std::vector<tag_mpoint> points;
    points.reserve(size_t(steps) + 1);
    for (int i = 0; i <= steps; ++i) {
        const float t = float(i) / float(steps);
        tag_mpoint p;
        // Points that chart_point_in_view rejects are left out, so the result may hold fewer than
        // two points, or none; draw_points then draws nothing.
        if (chart_point_in_view(x0 + t * (x1 - x0), y0 + t * (y1 - y0), &p)) points.push_back(p);
    }
    return points;
}

void draw_points(std::vector<tag_mpoint>& points) {
    if (points.size() >= 2) mgral::drawGeometricObject(3, points.data(), int(points.size()));
}

// In the box and on the globe an end label faces the viewer at the size of the isoline labels.
void draw_label(const char* text, float lon, float lat) {
    tag_mpoint p;
    if (!chart_point_in_view(lon, lat, &p)) return;
    if (mGraphicComponent::dimension == GRAPHICS_2D_PLANE) {
        mGraphicComponent::drawString(text, p.x, p.y, 0, 0, 0, 1);
        return;
    }
    float dx, dy, size;
    mScreenBox box;
    // The order matters: line_label_box needs the dx and dy that the first call fills in, and size
    // is used only when both calls succeed.
    if (drawn_point_to_device(p, &dx, &dy) &&
        line_label_box(p, dx, dy, std::strlen(text), &box, &size))
        draw_line_label(text, p, size);
    else if (mGraphicComponent::dimension == GRAPHICS_3D_CUBE)  // the view cannot be measured
        mGraphicComponent::drawString3dcube(text, p.x, p.y, p.z, 0, 0, 0, 0, 0, 0, 1);
    else mGraphicComponent::drawString3dsphere(text, p.x, p.y, p.z, 0, 0, 0, p.x, p.y, p.z, 0.6f);
}

}  // namespace

mGraphicLinesegment::mGraphicLinesegment(int c, float ax, float ay, float bx, float by)
    : mGraphicLinesegment(c, ax, ay, bx, by, kDefaultColor, kDefaultWidth, 0) {}

mGraphicLinesegment::mGraphicLinesegment(int c, float ax, float ay, float bx, float by,
                                         unsigned int col, int width, int style)
    : colour(col),
      line_width(width),
      line_style(style),
      x0(ax),
      y0(ay),
      x1(bx),
      y1(by),
      code(c),
      batch_list(0),
      recorded_dimension(dimension) {
    // This must follow the initialisers: it records from the coordinates and does nothing unless
    // batch_list is 0.
    create_symbol_list();
    take_new_id();
}

// The list handle is not copied, since both destructors would then delete the same list. The copy
// starts at 0 and records its own.
mGraphicLinesegment::mGraphicLinesegment(const mGraphicLinesegment& o)
    : mGraphicComponent(o),
      colour(o.colour),
      line_width(o.line_width),
      line_style(o.line_style),
      x0(o.x0),
      y0(o.y0),
      x1(o.x1),
      y1(o.y1),
      code(o.code),
      batch_list(0),
      recorded_dimension(dimension) {
    create_symbol_list();
}

mGraphicLinesegment& mGraphicLinesegment::operator=(const mGraphicLinesegment& o) {
    // Assigning an element to itself returns early and keeps its current recording.
    if (this == &o) return *this;
    mGraphicComponent::operator=(o);
    colour = o.colour;
    line_width = o.line_width;
    line_style = o.line_style;
    x0 = o.x0, y0 = o.y0, x1 = o.x1, y1 = o.y1;
    code = o.code;
    recreate_symbol_list();
    return *this;
}

mGraphicLinesegment::~mGraphicLinesegment() { delete_symbol_list(); }

mGraphicComponent* mGraphicLinesegment::Clone() const { return new mGraphicLinesegment(*this); }

void mGraphicLinesegment::delete_symbol_list() {
    if (batch_list) mgral::deleteBatchLists(batch_list, 1);
    // Zeroing the handle prevents a second deletion and lets create_symbol_list record again, as
    // it returns at once while a list is held.
    batch_list = 0;
}

void mGraphicLinesegment::create_symbol_list() {
    if (batch_list) return;
    // Set before the list is requested, so that it names the current view even if no list can be
    // made.
    recorded_dimension = dimension;
    batch_list = mgral::newBatchList();
    if (!batch_list) return;
    // Whatever is drawn between newBatchList and endBatchList goes into the list, so only the bare
    // line belongs here.
    DrawLine(x0, y0, x1, y1);
    mgral::endBatchList();
}

void mGraphicLinesegment::recreate_symbol_list() {
    delete_symbol_list();
    create_symbol_list();
}

void mGraphicLinesegment::OnProjChange() { recreate_symbol_list(); }
void mGraphicLinesegment::OnDimensionChanged() { recreate_symbol_list(); }
void mGraphicLinesegment::GenBatchList() { recreate_symbol_list(); }

void mGraphicLinesegment::DrawLine(float ax, float ay, float bx, float by) {
    std::vector<tag_mpoint> points = view_points(ax, ay, bx, by);
    draw_points(points);
}

void mGraphicLinesegment::Draw() {
    // A list recorded for another view would put the line in the wrong space.
    if (batch_list && recorded_dimension != dimension) recreate_symbol_list();
    // The OR forces full opacity whatever alpha is stored: 0x00ff0000 is drawn as 0xffff0000.
    chart_select_color((highlight_status ? highlight_color : colour) | 0xff000000u);
    const float saved_width = mgral::getLineWidth();
    mgral::setLineWidth(float(line_width));
    // Only the low 16 bits form the pattern: 0x1f0f0 is used as 0xf0f0.
    if (line_style != 0) mgral::setLineStyle(1, static_cast<unsigned short>(line_style & 0xffff));
    if (batch_list) mgral::executeBatchList(batch_list);
    else DrawLine(x0, y0, x1, y1);
    // The labels stay out of the batch list and are placed anew at each draw, because their place
    // and size are worked out from the view of the moment.
    if (code == kCrossSectionCode) draw_end_labels();
    // The width found on entry is put back, whereas the line style is set to 0, 0 whatever it was
    // before.
    mgral::setLineWidth(saved_width);
    mgral::setLineStyle(0, 0);
}

void mGraphicLinesegment::draw_end_labels() const {
    char text[64];
    std::unique_ptr<mLineLabelFont> font;
    // The font object lives until the function returns, so it covers both labels.
    if (dimension != GRAPHICS_2D_PLANE) font.reset(new mLineLabelFont);
    mgral::beginPrimitiveBatch();  // flat map labels over a halo, readable on land and sea
    // One decimal is kept, so 116.38 and 39.91 read "(116.4, 39.9)".
    std::snprintf(text, sizeof text, "(%.1f, %.1f)", x0, y0);
    draw_label(text, x0, y0);
    std::snprintf(text, sizeof text, "(%.1f, %.1f)", x1, y1);
    draw_label(text, x1, y1);
    mgral::endPrimitiveBatch();
}

bool mGraphicLinesegment::PointOnObject(float x, float y, float tolerance) const {
    return p2l(x0, y0, x1, y1, x, y, tolerance);
}

void mGraphicLinesegment::OffsetPosition(float dx, float dy, float) {
    x0 += dx;
    x1 += dx;
    y0 += dy;
    y1 += dy;
    // The list holds projected points, so the shifted ends show only after a new recording.
    recreate_symbol_list();
}

std::ostream& operator<<(std::ostream& out, const mGraphicLinesegment& l) {
    // The coordinates follow the stream's precision: at the default six significant digits,
    // 116.39713 is written as 116.397.
    return out << l.name() << " " << l.code << " " << double(l.x0) << " " << double(l.y0) << " "
               << double(l.x1) << " " << double(l.y1) << " " << l.colour << " " << l.line_width
               << " " << l.line_style << "\n";
}

std::istream& operator>>(std::istream& in, mGraphicLinesegment& l) {
    std::string word;
    int code = 0, width = 0, style = 0;
    float ax = 0, ay = 0, bx = 0, by = 0;
    unsigned int colour = 0;
    // All nine fields go into locals first, so a short or malformed line leaves the element and
    // its recording untouched.
    if (!(in >> word >> code >> ax >> ay >> bx >> by >> colour >> width >> style)) return in;
    if (word != l.name() || !std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) ||
        !std::isfinite(by)) {
        // A wrong leading word or a coordinate that is not finite is reported like a parse error,
        // through the stream state, although the fields have already been consumed.
        in.setstate(std::ios::failbit);
        return in;
    }
    l.code = code;
    l.x0 = ax, l.y0 = ay, l.x1 = bx, l.y1 = by;
    l.colour = colour;
    l.line_width = width;
    l.line_style = style;
    l.recreate_symbol_list();
    return in;
}
