#ifndef TESTS_LAYERS_STATION_FIXTURE_H
#define TESTS_LAYERS_STATION_FIXTURE_H

#include <string>
#include <vector>

#include "graphics/mCanvasLabels.h"
#include "layer_fixture.h"

// One plotted element as the recording toolkit saw it: the drawing call with
// the colour set before it (packed 0xRRGGBB).
struct PlottedElement {
    std::string name;  // drawString, drawWeatherSymbol, drawWind, drawStationAsDot ...
    std::string text;
    std::vector<double> args;
    unsigned int rgb;
};

// Drawing calls of the recording in order, each with its colour.
inline std::vector<PlottedElement> plotted(const mgral_recording& rec) {
    std::vector<PlottedElement> out;
    unsigned int rgb = 0;
    for (const mgral_recorded_call& c : rec.calls) {
        if (c.name == "foregroundColor3f" || c.name == "foregroundColor4f") {
            rgb = (static_cast<unsigned>(c.args[0] * 255 + 0.5) << 16) |
                  (static_cast<unsigned>(c.args[1] * 255 + 0.5) << 8) |
                  static_cast<unsigned>(c.args[2] * 255 + 0.5);
            continue;
        }
        if (c.name.compare(0, 4, "draw") != 0) continue;
        out.push_back({c.name, c.text, c.args, rgb});
    }
    return out;
}

inline const PlottedElement* find_text(const std::vector<PlottedElement>& e,
                                       const std::string& text) {
    for (const PlottedElement& p : e)
        if (p.name.compare(0, 10, "drawString") == 0 && p.text == text) return &p;
    return nullptr;
}

// Station plots: thinning off and the default drawing state.
class StationFixture : public LayerFixture {
  protected:
    void SetUp() override {
        LayerFixture::SetUp();
        mCanvasLabels::restart();  // no plot of a test before keeps its place
        mGraphicComponent::apply_dynamic_content = false;
        mGraphicComponent::scale = 1;
    }
    void TearDown() override {
        mGraphicComponent::apply_dynamic_content = true;
        mGraphicComponent::scale = 1;
        LayerFixture::TearDown();
    }
    // Image position of a station in the fixture's flat map.
    void image_of(float lon, float lat, float* x, float* y) const {
        *x = *y = 0;
        project_world2image(hMP, *x, *y, 1, lon, lat);
    }
    static std::string fixture(const char* name) {
        return std::string(TALVIX_FIXTURE_DIR) + "/micaps/" + name;
    }
};

#endif
