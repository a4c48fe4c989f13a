/*
 * Draws forecast cyclone tracks: a joining line, marks coloured by wind intensity and one label at
 * the start. Draw gives every track its style, and draw_track first walks the points to collect
 * line ends, marks and the label position, then draws them in that order so that marks lie over
 * the line. The stream operators save and restore the styles as plain numbers in a fixed order,
 * which writer and reader must share.
 */
#include "layers/station/mGraphicLayerTCGI.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <vector>

#include "layers/station/mCycloneIntensity.h"
#include "layers/station/mTrackDrawing.h"
#include "mgral/mgral.h"
#include "util/mColorTables.h"

namespace td = track_drawing;

namespace {
const float kGlobeFactor = 1.01f;
}

mGraphicLayerTCGI::mGraphicLayerTCGI(const char* path, const rainbow_data7& record)
    : mGraphicLayer(path), data(record) {
    init();
}

void mGraphicLayerTCGI::init() {
    for (int k = 0; k < kStyles; ++k) styles[k] = {k, 0xff000000, 1, 0, 8, 0, 6};
}

unsigned int mGraphicLayerTCGI::style_color(const tagGraphicLayerTCGIParam& style) {
    // An index of -1 selects the style's own colour; any other is clamped into the colour table,
    // so a too large one takes the last entry.
    if (style.color_index == -1) return style.color;
    const int last = int(sizeof MCOLOR_ISOLINE / sizeof MCOLOR_ISOLINE[0]) - 1;
    return MCOLOR_ISOLINE[std::max(0, std::min(style.color_index, last))];
}

bool mGraphicLayerTCGI::hour_drawn(int hour, int step) {
    // The analysis hour is always kept, and a step of 0 or less keeps all hours. With step 6,
    // hours 6 and 12 are drawn and 9 is not.
    if (hour == 0 || step <= 0) return true;
    return hour % step == 0;
}

void mGraphicLayerTCGI::Draw() {
    for (size_t k = 0; k < data.tracks.size(); ++k) draw_track(data.tracks[k], style_of(k));
}

void mGraphicLayerTCGI::draw_track(const rainbow_data7_track& track,
                                   const tagGraphicLayerTCGIParam& style) const {
    std::vector<tag_mpoint> lines;
    struct Mark {
        unsigned int argb;
        tag_mpoint p;
    };
    std::vector<Mark> marks;
    bool joined = false, have_previous = false, labelled = false;
    tag_mpoint previous = {0, 0, 0}, label_at = {0, 0, 0};
    for (const tagTCGI& point : track.points) {
        // A last hour of 0 sets no limit. The loop stops at the first later point, which relies on
        // the points being in ascending forecast hour.
        if (style.last_hour != 0 && point.forecast_hour > style.last_hour) break;
        if (!hour_drawn(point.forecast_hour, style.hour_step)) continue;
        // A missing position breaks the line: the next placed point starts a new piece instead of
        // being joined across the gap.
        if (point.lon == 999 || point.lat == 999) {
            joined = false;
            continue;
        }
        tag_mpoint p;
        // A point that cannot be placed is passed over without breaking the line, so its
        // neighbours are joined directly.
        if (!td::place(point.lon, point.lat, kGlobeFactor, p)) continue;
        const double speed = wind_speed(point);
        // Without a wind speed a point gets no mark and adds no length to the line; only if
        // nothing was placed before it does it keep its own position.
        if (speed != 9999) {
            marks.push_back({intensity_color(findIntensityLevel(speed), style_color(style)), p});
        } else if (have_previous) {
            p = previous;  // a point without wind keeps the previous position
        }
        // The label goes to the first placed point, with or without wind.
        if (!labelled) {
            labelled = true;
            label_at = p;
        }
        // The line is stored as separate pairs of ends, so points A, B, C become A B, B C, and a
        // gap needs no marker of its own.
        if (joined) {
            lines.push_back(previous);
            lines.push_back(p);
        }
        previous = p;
        have_previous = true;
        joined = true;
    }
    const unsigned int argb = style_color(style);
    if (lines.size() >= 2) {
        td::color(argb);
        mgral::setLineWidth(float(std::max(1, style.width)));
        if (style.line_style != 0) mgral::setLineStyle(1, (unsigned short)style.line_style);
        mgral::drawGeometricObject(1, lines.data(), int(lines.size()));
        // Line style and width belong to the shared drawing state and are set back for whatever is
        // drawn next.
        if (style.line_style != 0) mgral::setLineStyle(0, 0);
        mgral::setLineWidth(1);
    }
    for (const Mark& m : marks) {
        td::color(m.argb);
        td::shape(int(style.symbol), m.p, 0.12f, 0.2f, 0.05f);
    }
    if (labelled) {
        mgral::beginPrimitiveBatch();  // with a halo
        td::color(argb);
        td::label(track.text[2], label_at, 0.5f, 0, 1, 0.6f, 0.4f);
        mgral::endPrimitiveBatch();
    }
}

std::ostream& operator<<(std::ostream& out, const tagGraphicLayerTCGIParam& s) {
    out << s.color_index << " " << s.color << " " << s.width << " " << s.line_style << " "
        << s.symbol << " " << s.last_hour << " " << s.hour_step << "\n";
    return out;
}

std::istream& operator>>(std::istream& in, tagGraphicLayerTCGIParam& s) {
    // Read into a temporary, so a line that breaks off leaves the caller's style as it was.
    tagGraphicLayerTCGIParam r;
    if (in >> r.color_index >> r.color >> r.width >> r.line_style >> r.symbol >> r.last_hour >>
        r.hour_step)
        s = r;
    return in;
}

std::ostream& operator<<(std::ostream& out, const mGraphicLayerTCGI& layer) {
    for (const tagGraphicLayerTCGIParam& s : layer.styles) out << s;
    out.flush();
    return out;
}

std::istream& operator>>(std::istream& in, mGraphicLayerTCGI& layer) {
    // All styles are read before one is replaced; a short or damaged block leaves the layer
    // unchanged and the stream in its failed state.
    tagGraphicLayerTCGIParam read[mGraphicLayerTCGI::kStyles];
    for (tagGraphicLayerTCGIParam& s : read) {
        s = {};
        if (!(in >> s)) return in;
    }
    std::copy(read, read + mGraphicLayerTCGI::kStyles, layer.styles);
    return in;
}
