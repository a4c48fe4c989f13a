// The integrated flow lines, bit for bit: every slot, first slot, count and
// end flag of the line store hashed and compared with the hash of the
// lines as the integrator first gave them, so that work on its speed keeps
// every point. The GFS wind (python-grib-doc) under several settings, and
// a synthetic vortex with a calm eye and a hole of missing data through
// the facade with speeds kept.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "data/UniversalModel.h"
#include "data/grib2/read_grib2.h"
#include "mgral/RegularGrid.h"
#include "volume/DataMgr.h"
#include "volume/flow/FlowLineData.h"
#include "volume/flow/VaporFlow.h"
#include "volume/flow_grid_support.h"
#include "volume/mGraphicLayerVectorFieldFlow.h"

using OSUFlow::FlowLineData;

namespace {

// Both tests trace lines under a table of settings and reduce each line store to one hexadecimal
// hash, which must equal the recorded text. The first test goes through the layer, changing its
// parameters and building without drawing; it is skipped when this sample file cannot be read. The
// second drives the data manager and the flow facade directly, in the order fields, region, rake,
// seeds, step scale and tracing. Within a test the cases share one object, so each case sets again
// everything that the table varies.
const char kGfs[] = "/usr/share/doc/python-grib-doc/examples/gfs.t12z.pgrbf120.2p5deg.grib2";

// Each byte is xored in before the multiplication, which wraps modulo 2^64. The state carries over
// between calls, so the order of the calls matters but not how the bytes are split among them. The
// start value and the multiplier are part of every recorded hash.
struct Fnv {
    std::uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n) {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
};

// Hashes raw memory, so a change in the last bit of one float, or 0.0 turning into -0.0, gives
// another result. The counts go in first, then the arrays, then the lines in order; reordering
// these calls would invalidate every recorded hash.
std::string hashOf(const FlowLineData& lines) {
    Fnv f;
    f.bytes(&lines.lineCount, sizeof lines.lineCount);
    f.bytes(&lines.pointCapacity, sizeof lines.pointCapacity);
    const size_t n = size_t(lines.lineCount);
    f.bytes(lines.firstSlots, n * sizeof(int));
    f.bytes(lines.pointCounts, n * sizeof(int));
    f.bytes(lines.endFlags, n * sizeof(int));
    for (size_t i = 0; i < n; ++i) {
        // Covers the full capacity and not just the slots in use, so unused slots must also hold
        // the same values on every run.
        f.bytes(lines.slotPoints[i], 3 * size_t(lines.pointCapacity) * sizeof(float));
        // Speeds are optional in a store; without them the hash covers positions only.
        if (lines.slotSpeeds) f.bytes(lines.slotSpeeds[i], size_t(lines.pointCapacity) * 4);
    }
    // Sixteen digits and the terminator fit in 20 characters.
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(f.h));
    return text;
}

// Returns the first time of the first element that matches the name on level type 100, the GRIB
// code for pressure levels, or null if there is none. The pointer leads into the model, which must
// outlive it.
const tagUniversalModelTemporalData* isobaric(const UniversalModel& model, const char* name) {
    for (const tagUniversalModelElement& e : model.elements)
        if (std::string(e.name) == name && e.level_type == 100 && !e.times.empty())
            return &e.times.front();
    return nullptr;
}

struct Settings {
    const char* what;
    uint64_t randomSeeds;  // 0: a regular rake of 5 x 4 x 3
    int direction;
    float flowLength, smoothness, accuracy, bias;
    const char* hash;
};

}  // namespace

TEST(FlowLinesPinned, GfsWindUnderSeveralSettings) {
    UniversalModel model;
    if (read_grib2(kGfs, model, false) != 0) GTEST_SKIP() << "python-grib-doc is not installed";
    const tagUniversalModelTemporalData *u = isobaric(model, "UGRD"), *v = isobaric(model, "VGRD"),
                                        *w = isobaric(model, "VVEL");
    ASSERT_TRUE(u && v && w);
    mGraphicLayerVectorFieldFlow layer("");
    const int indices[3] = {5, 6, 7};
    layer.set_field_source(indices, 3, 100);
    layer.setVectorFieldData(*u, *v, *w);
    const Settings cases[] = {
        {"default 64 random seeds", 64, 0, 1, 20, 0.5f, 0, "d10f43df9d7b691b"},
        {"4096 random seeds", 4096, 0, 1, 20, 0.5f, 0, "148dbc05e742a47e"},
        {"forward, long and smooth", 256, 1, 2, 40, 0.5f, 0, "ac82d9a994ca38f4"},
        {"backward, regular rake, accurate", 0, -1, 1, 20, 1.0f, 0, "a6ccc5a52bee2a93"},
        {"both ways, coarse steps, biased seeds", 200, 0, 3, 10, 0.0f, 1, "a6384fb671b072b3"},
        {"both ways, two points", 300, 0, 0.1f, 20, 0.5f, 0, "8cb19803afe934d3"},
    };
    for (const Settings& c : cases) {
        mGraphicVectorFieldFlowParams p = layer.flowParams;
        p.useRandomRake = c.randomSeeds > 0;
        p.seedCountTotal = c.randomSeeds;
        // Set in every case but meant for the regular rake, where they give 5 * 4 * 3 = 60 seeds.
        p.seedCountDimX = 5, p.seedCountDimY = 4, p.seedCountDimZ = 3;
        p.integrationDirection = c.direction;
        p.flowLength = c.flowLength;
        p.lineSmoothness = c.smoothness;
        p.integrationAccuracy = c.accuracy;
        p.seedDistributionBias = c.bias;
        layer.setFlowParam(p);
        // Forces a build even when a case equals the layer's current settings, which setFlowParam
        // need not treat as a change.
        layer.needsBuild = true;
        // Building directly makes the lines without Draw, so this test installs no recording
        // toolkit.
        ASSERT_TRUE(layer.buildFlowData()) << c.what;
        EXPECT_EQ(hashOf(*layer.steadyLines), c.hash) << c.what;
    }
}

namespace {

// A vortex winding into (105, 25) on 11 x 11 points of one degree and four
// levels: calm in its eye, missing (9999) in a patch to the north-east, a slow climb.
FieldFn vortex(int component) {
    return [component](double lon, double lat, int level) {
        const double x = lon - 105, y = lat - 25, r = std::sqrt(x * x + y * y);
        // The radius takes in points two columns from the centre, such as (2, 0), so whole cells
        // have calm corners and not just one point. The missing patch starts at (2, 2), where r is
        // 2.83, so the two do not overlap.
        if (r < 2.1) return 0.0;
        if (x >= 2 && x <= 3 && y >= 2 && y <= 3 && level == 850) return 9999.0;
        // At x = 3, y = 0 this gives u = -0.9 and v = 3: the wind turns anticlockwise while the
        // 0.3 terms draw it inwards.
        if (component == 0) return -y * (1 + 0.1 * x) - 0.3 * x;
        return component == 1 ? x - 0.3 * y : 0.02 * r;
    };
}

}  // namespace

TEST(FlowLinesPinned, VortexWithCalmEyeAndMissingPatch) {
    OSUFlow::DataMgr manager;
    const double rake[4] = {100, 110, 20, 30};
    const std::vector<int> levels = {1000, 850, 700, 500};
    manager.SetVectorFieldData(syntheticComponent(vortex(0), levels),
                               syntheticComponent(vortex(1), levels),
                               syntheticComponent(vortex(2), levels), rake, 100);
    // Confirms that the patch arrived in the grid as missing data before any line is traced.
    ASSERT_TRUE(manager.grids[0] && manager.grids[0]->hasMissingData);
    OSUFlow::VaporFlow flow(&manager);
    flow.SetSteadyFieldComponents("U", "V", "W");
    // The region is in grid indices: 11 points run from 0 to 10 and four levels from 0 to 3.
    const size_t lo[3] = {0, 0, 0}, hi[3] = {10, 10, 3};
    const double local[6] = {0, 0, 0, 10, 10, 3};
    flow.SetLocalRegion(0, 0, lo, hi, local);
    flow.SetLocalRakeRegion(local);
    const double mn[3] = {0, 0, 0}, mx[3] = {10, 10, 3};
    const struct {
        int direction, capacity;
        float accuracy;
        const char* hash;
    } cases[] = {{0, 30, 0.5f, "34c58c6b267d5d2b"},
                 {1, 25, 0.2f, "60e06e3fa061876c"},
                 {-1, 40, 0.9f, "7c300c15ebaa80f0"}};
    for (const auto& c : cases) {
        flow.SetDistributedSeedPoints(mn, mx, 500, "U", "V", "W", 0, 0);
        flow.integrationAccuracy = c.accuracy;
        flow.integrationDirection = c.direction;
        flow.steadyTimeStep = 0;
        // The fraction and the store below use the same capacity: 25 points give a fraction of
        // 0.04.
        flow.ScaleSteadyTimeStepSizes(4.0, 1.0 / c.capacity);
        FlowLineData lines(500, c.capacity, true, c.direction, false);
        ASSERT_TRUE(flow.GenStreamLines(0, &lines, 7));
        int stationary = 0, exits = 0;
        for (int i = 0; i < lines.lineCount; ++i) {
            exits += lines.endFlags[i] != 0;
            // Scans every slot of the store, so one line can add several stationary markers, while
            // an end flag counts once per line.
            for (int s = 0; s < lines.pointCapacity; ++s)
                stationary += lines.slotPoint(i, s)[0] == OSUFlow::kStationaryMarker;
        }
        // These two checks show that the hashed lines really contain both kinds of ending; a hash
        // alone would not tell.
        EXPECT_GT(stationary, 0) << c.direction;  // the calm eye stops lines
        EXPECT_GT(exits, 0) << c.direction;       // others leave or meet the missing patch
        EXPECT_EQ(hashOf(lines), c.hash) << c.direction;
    }
}
