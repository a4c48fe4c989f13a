// Diagrams of the libncarg-data sounding for the tests, and readers of what
// a drawing left on the recording toolkit.
#ifndef TALVIX_TESTS_SOUNDING_TLOGP_FIXTURE_H
#define TALVIX_TESTS_SOUNDING_TLOGP_FIXTURE_H

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mgral/mgral.h"
#include "sounding/mGraphicTlogp.h"
#include "support/mgral_recording.h"
#include "support/ncarg_sounding.h"

// Filled by position in recorded_segments, so the order of the fields must not change.
struct RecordedSegment {
    float x1, y1, x2, y2;
    unsigned int color;  // 0xRRGGBB of the foreground when drawn
};

// The six numbers stand in the order of the drawString arguments, which recorded_texts copies by
// position.
struct RecordedText {
    std::string text;
    float x, y, dx, dy, angle, size;
    unsigned int color;
};

// Expects components from 0 to 1; a larger one would run into the neighbouring byte. Rounding
// matters: 128 / 255 times 255 may come out just below 128, and truncation would make it 127.
inline unsigned int packed_color(const float* c) {
    auto byte = [](float v) { return (unsigned int)std::lround(v * 255); };
    return byte(c[0]) << 16 | byte(c[1]) << 8 | byte(c[2]);
}

// Segments of every kind-1 draw, with the colour set before it.
inline std::vector<RecordedSegment> recorded_segments(const mgral_recording& rec) {
    std::vector<RecordedSegment> out;
    // The colour is a running state: a draw takes the last one set before it, and black if there
    // was none.
    float color[3] = {0, 0, 0};
    for (const auto& c : rec.calls) {
        if (c.name == "foregroundColor3f") {
            for (int i = 0; i < 3; ++i) color[i] = float(c.args[i]);
        } else if (c.name == "drawGeometricObject" && c.args[0] == 1) {
            // Points are taken in pairs: four points are two separate segments, and an odd last
            // point is ignored. Adding to i, not subtracting from the unsigned size, keeps an
            // empty list from wrapping around.
            for (size_t i = 0; i + 1 < c.points.size(); i += 2)
                out.push_back({c.points[i].x, c.points[i].y, c.points[i + 1].x, c.points[i + 1].y,
                               packed_color(color)});
        }
    }
    return out;
}

inline std::vector<RecordedSegment> segments_of_color(const mgral_recording& rec,
                                                      unsigned int rgb) {
    std::vector<RecordedSegment> out;
    for (const auto& s : recorded_segments(rec))
        if (s.color == (rgb & 0xffffff)) out.push_back(s);
    return out;
}

inline std::vector<RecordedText> recorded_texts(const mgral_recording& rec) {
    std::vector<RecordedText> out;
    float color[3] = {0, 0, 0};
    for (const auto& c : rec.calls) {
        if (c.name == "foregroundColor3f")
            for (int i = 0; i < 3; ++i) color[i] = float(c.args[i]);
        if (c.name == "drawString")
            out.push_back({c.text, float(c.args[0]), float(c.args[1]), float(c.args[2]),
                           float(c.args[3]), float(c.args[4]), float(c.args[5]),
                           packed_color(color)});
    }
    return out;
}

inline std::vector<std::string> texts_of_color(const mgral_recording& rec, unsigned int rgb) {
    std::vector<std::string> out;
    for (const auto& t : recorded_texts(rec))
        if (t.color == (rgb & 0xffffff)) out.push_back(t.text);
    return out;
}

inline int count_text(const mgral_recording& rec, const std::string& text) {
    int n = 0;
    // Whole strings are compared: a label 1000 does not count as 100.
    for (const auto& t : recorded_texts(rec)) n += t.text == text;
    return n;
}

// Recording toolkit installed, the shared widget size back at its start.
class TlogpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Installed before a test builds its diagram, so that its drawing calls arrive in rec.
        rec = mgral_recording::install();
        // The size is static and outlives a test. Tests that change it would otherwise move the
        // pixel values expected by later ones.
        mGraphicTlogp::widget_width = 540;
        mGraphicTlogp::widget_height = 450;
    }
    void TearDown() override { mgral::uninit(); }
    // The libncarg-data sounding with winds, heights in decametres.
    static tag_micaps_data5 ncarg() {
        tag_micaps_data5 d;
        // Marks the test as failed but lets it go on, because a function with a result cannot use
        // a fatal assertion.
        if (!ncarg_test_sounding(d, true, true)) ADD_FAILURE() << "libncarg-data is not installed";
        return d;
    }
    mgral_recording* rec = nullptr;
};

#endif
