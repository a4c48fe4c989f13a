/*
 * Runs a stroke program as a pen that starts at (0, 0), gathers the points it draws into
 * polylines, then shifts them together so that their common bounding box is centred on the origin.
 * interpret() empties m_lines first, so the result of one program has to be used before the next
 * one is read. Both translate() overloads change m_lines in place.
 */
#include "mgral/mgralSymbolInterpreter.h"

#include <algorithm>
#include <cmath>

namespace {

enum { kEnd = 0, kCircle = 777, kPenDown = 888, kPenUp = 999 };

const int kCirclePoints = 36;

tag_mpoint point(float x, float y) { return tag_mpoint{x, y, 0.0f}; }

}  // namespace

void mgralSymbolInterpreter::interpret(const int (*program)[3], int count) {
    m_lines.clear();
    float x = 0.0f, y = 0.0f;
    tag_mline current;
    // Stores the open polyline unless it has no points, then starts an empty one, so that strokes
    // are not joined across a circle or a pen-up move.
    auto finish = [&]() {
        if (!current.points.empty()) m_lines.push_back(current);
        current = tag_mline();
    };
    for (int i = 0; program && i < count; ++i) {
        const int op = program[i][0], dx = program[i][1], dy = program[i][2];
        if (op == kEnd) {
            finish();
            break;
        }
        if (op == kCircle) {
            finish();
            // Closed: a loop, so that no segment of the ring is missing.
            tag_mline circle;
            circle.closed = true;
            for (int k = 0; k < kCirclePoints; ++k) {
                const double a = k * 6.2831854820251465 / kCirclePoints;
                circle.points.push_back(point(static_cast<float>(x + dx * std::cos(a)),
                                              static_cast<float>(y + dx * std::sin(a))));
            }
            m_lines.push_back(circle);
        } else if (op == kPenDown) {
            // Only the first pen-down move of a polyline adds its start. From (-25, 20), the moves
            // (0, -40) and (50, 0) give three points, not four.
            if (current.points.empty()) current.points.push_back(point(x, y));
            x += dx;
            y += dy;
            current.points.push_back(point(x, y));
        } else if (op == kPenUp) {
            finish();
            x += dx;
            y += dy;
            while (i + 1 < count && program[i + 1][0] == kPenUp) {
                ++i;
                x += program[i][1];
                y += program[i][2];
            }
        } else {
            break;  // unknown op: the polyline under construction is dropped
        }
    }
    translate();
}

void mgralSymbolInterpreter::translate() {
    bool any = false;
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (const tag_mline& l : m_lines)
        for (const tag_mpoint& p : l.points) {
            // The box starts from the first point; starting from zero would pull the origin into
            // the box of a symbol drawn away from it.
            if (!any) {
                x0 = x1 = p.x;
                y0 = y1 = p.y;
                any = true;
            }
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
    // For mgral_data_rain_shower the box is x 0..60, y -70..6, so the shift is (-30, 32).
    if (any) translate(-(x0 + x1) * 0.5f, -(y0 + y1) * 0.5f);
}

void mgralSymbolInterpreter::translate(float dx, float dy) {
    for (tag_mline& l : m_lines)
        for (tag_mpoint& p : l.points) {
            p.x += dx;
            p.y += dy;
        }
}
