#ifndef TESTS_GRAPHICS_TEST_LAYERS_H
#define TESTS_GRAPHICS_TEST_LAYERS_H

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicBaseMap.h"
#include "graphics/mGraphicLayer.h"
#include "mgral/mgral.h"

// A chart-like element: draws one batch list named by its marker, can be cloned.
class TestElement : public mGraphicComponent {
  public:
    explicit TestElement(unsigned int marker, bool cloneable = true)
        : marker(marker), cloneable(cloneable) {
        take_new_id();
    }
    mGraphicComponent* Clone() const override {
        return cloneable ? new TestElement(*this) : nullptr;
    }
    void Draw() override { mgral::executeBatchList(marker); }
    void OnProjChange() override { ++projChanges; }
    bool PointOnObject(float x, float, float) const override {
        return x == static_cast<float>(marker);
    }
    void OffsetPosition(float dx, float, float) override { offset += dx; }
    unsigned int marker;
    bool cloneable;
    int projChanges = 0;
    float offset = 0;
};

// A layer whose drawing shows up in the call log: Draw replays the batch list
// `marker`, the overlay pass sets font `marker`.
class TestLayer : public mGraphicLayer {
  public:
    TestLayer(const char* name, unsigned int marker) : mGraphicLayer(name), marker(marker) {
        ++alive;
    }
    ~TestLayer() override { --alive; }
    void Draw() override { mgral::executeBatchList(marker); }
    void DrawAlwaysOn() override { mgral::setFont(static_cast<int>(marker)); }
    void OnProjChange() override { ++projChanges; }
    void OnDimensionChanged() override { ++dimensionChanges; }
    void GenBatchList() override { ++batchLists; }
    std::string name() const override { return layer_name; }
    unsigned int color() const override { return colour; }
    bool has_shaded_contours() const override { return shaded; }
    bool do_particles_rendering() const override { return particles; }
    void carry_settings_from(mGraphicLayer* old, int type) override {
        carried.push_back({old, type});
    }
    void IncreContourShadeCount() override { ++shadeCount; }
    void DecreContourShadeCount() override { --shadeCount; }
    void write_session_blocks(std::ostream& out, int type) const override {
        out << "Block " << type << " " << marker << "\n";
    }

    unsigned int marker;
    unsigned int colour = 0;
    bool shaded = false;
    bool particles = false;
    int projChanges = 0, dimensionChanges = 0, batchLists = 0, shadeCount = 0;
    std::vector<std::pair<mGraphicLayer*, int>> carried;
    static int alive;
};

// A model layer with a list of sub-layers of its own.
class TestModelLayer : public TestLayer {
  public:
    TestModelLayer(const char* name, unsigned int marker) : TestLayer(name, marker) {}
    graphicsLayerManager* sub_layers() override { return &inner; }
    graphicsLayerManager inner;
};

// A base map whose mask switches show in the call log as stencil switches.
class TestMap : public mGraphicBaseMap {
  public:
    void Draw() override {}
    void OnProjChange() override {}
    void ApplyMask(bool enable, bool force) override {
        mgral::enableStencilTest(enable);
        forced = forced && force;
    }
    bool forced = true;
};

#endif
