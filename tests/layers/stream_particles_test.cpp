// Wind particles of the wind field layer: trajectories cut from the
// streamlines, their speed classes, the particle systems handed to the
// toolkit and the speed colour bar.
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "layers/stream/mGraphicLayerStream.h"
#include "map/core/mMapProjection.h"
#include "stream_fixture.h"
#include "util/mColorTables.h"

namespace {

// A streamline along 30 N from lon0 eastwards, one point per degree, at the given speeds.
tagSTREAMLINE line(float lon0, const std::vector<double>& speeds) {
    tagSTREAMLINE l;
    for (size_t i = 0; i < speeds.size(); ++i)
        l.points.push_back({lon0 + double(i), 30.0, speeds[i]});
    // The struct carries its own count beside the vector, so the two have to be set together.
    l.count = static_cast<int64_t>(l.points.size());
    return l;
}

// The fixture owns one layer per test. A test may delete it early to watch what its destructor
// calls, but must then set the pointer to null so that TearDown does not delete it a second time.
class StreamParticles : public StreamLayer {
  protected:
    void SetUp() override {
        StreamLayer::SetUp();
        // Across the equator, inside the fixture's visible range.
        micaps_data11 w = winds(
            20, 15, [](int, int) { return 8; }, [](int, int) { return 6; });
        w.lat_start = -7;
        w.lat_end = 7;
        layer = new mGraphicLayerStream("w", w);
        // Under type 3, Draw makes the particle calls and can draw the speed colour bar. The last
        // test switches to type 0 and expects no bar.
        layer->param.graphics_type = 3;
    }
    void TearDown() override {
        // The layer goes before the base fixture does, because its destructor can still call
        // particleSystemRemove, and that call is recorded in rec.
        delete layer;
        StreamLayer::TearDown();
    }
    // Replaces the traced lines by the given ones.
    void set_lines(std::vector<tagSTREAMLINE> lines) {
        layer->streamlines.lines = std::move(lines);
        // The count is read from the layer's own vector, since the parameter has been moved from
        // by now. Particles already built are not touched here: a test calls
        // create_streamline_particles or Draw afterwards.
        layer->streamlines.line_count = static_cast<int64_t>(layer->streamlines.lines.size());
    }
    // Names of the particle calls made since the last clear, in order.
    std::vector<std::string> particle_calls() const {
        std::vector<std::string> out;
        for (const mgral_recorded_call& c : rec->calls)
            if (c.name.compare(0, 14, "particleSystem") == 0) out.push_back(c.name.substr(14));
        return out;
    }
    mGraphicLayerStream* layer = nullptr;
};

// A trajectory holds up to 20 points and the next one starts 10 points later, so neighbours share
// points. For 35 points the third cut runs from 20 to 35, and no fourth is expected at 30 although
// 5 points remain there. Three points are too few for a trajectory, four are enough.
TEST_F(StreamParticles, StreamlinesAreCutIntoOverlappingTrajectories) {
    struct Case {
        int points;
        std::vector<std::pair<int, int>> cuts;  // first and one past the last point
    } cases[] = {
        {35, {{0, 20}, {10, 30}, {20, 35}}},
        {20, {{0, 20}, {10, 20}}},
        {3, {}},
        {4, {{0, 4}}},
    };
    for (const Case& c : cases) {
        std::vector<double> speeds;
        // Each speed equals the point's index in the line, so the speed found in a trajectory
        // tells which source point it was copied from.
        for (int i = 0; i < c.points; ++i) speeds.push_back(i);
        set_lines({line(100, speeds)});
        layer->create_streamline_particles();
        // The check has to be fatal, because the set is dereferenced on the next line.
        ASSERT_NE(layer->particles, nullptr);
        const tagWINDSTREAM_PARTICLE_SET& set = *layer->particles;
        ASSERT_EQ(set.count, c.cuts.size()) << c.points;
        ASSERT_EQ(set.trajectories.size(), c.cuts.size());
        for (size_t t = 0; t < c.cuts.size(); ++t) {
            const tagWINDSTREAM_PARTICLE_TRAJECTORY& tr = set.trajectories[t];
            const int first = c.cuts[t].first, n = c.cuts[t].second - first;
            ASSERT_EQ(tr.count, static_cast<uint64_t>(n)) << c.points << " #" << t;
            ASSERT_EQ(tr.points.size(), static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) {
                float x = 0, y = 0;
                // The expected place is projected afresh from longitude 100 + first + i, which
                // holds because the line starts at 100 E with one point per degree. A return of 0
                // means the point could be projected.
                ASSERT_EQ(project_world2image(hMP, x, y, 1, 100.0f + first + i, 30), 0);
                EXPECT_FLOAT_EQ(tr.points[i].x, x);
                EXPECT_FLOAT_EQ(tr.points[i].y, y);
                EXPECT_EQ(tr.points[i].z, 0);
                EXPECT_EQ(tr.points[i].speed, first + i);
            }
        }
    }
}

TEST_F(StreamParticles, ALineLeavingTheRangeKeepsOneTrajectoryOfItsInsidePoints) {
    // 8 points inside, 5 east of 140 E, then back inside for 8: one trajectory of 16.
    tagSTREAMLINE l = line(133, std::vector<double>(13, 5.0));
    // The line so far runs from 133 to 145 E: 133 to 140 are the eight inside points, the border
    // itself included, and 141 to 145 the five outside. The added points go from 139 back to 132
    // at 31 N.
    for (int i = 0; i < 8; ++i) l.points.push_back({139.0 - i, 31.0, 5.0});
    set_lines({l});
    // The order is west, east, south, north, then the middle longitude and latitude.
    const float range[6] = {100, 140, 20, 50, 120, 35};
    std::memcpy(layer->streamline_range, range, sizeof range);
    layer->create_streamline_particles();
    ASSERT_EQ(layer->particles->count, 1u);
    const tagWINDSTREAM_PARTICLE_TRAJECTORY& t = layer->particles->trajectories[0];
    ASSERT_EQ(t.count, 16u);
    float x = 0, y = 0;
    // Index 8 is the first point after the gap, since indices 0 to 7 hold 133 to 140 E. It must
    // therefore be the point at 139 E, 31 N.
    project_world2image(hMP, x, y, 1, 139, 31);
    EXPECT_FLOAT_EQ(t.points[8].x, x) << "the line goes on where it re-enters";
}

TEST_F(StreamParticles, InTheBoxParticlesKeepToTheBoxsMap) {
    // Round the globe along 30 N: far parts project beyond the box's map (-1 to 1).
    set_lines({line(-180, std::vector<double>(360, 5.0))});
    const float range[6] = {-180, 180, -90, 90, 0, 0};
    std::memcpy(layer->streamline_range, range, sizeof range);
    mGraphicComponent::dimension = GRAPHICS_3D_CUBE;
    // The dimension is set first and the layer told afterwards, so the particles built next are
    // meant for the box.
    layer->OnDimensionChanged();
    layer->create_streamline_particles();
    ASSERT_NE(layer->particles, nullptr);
    ASSERT_GT(layer->particles->count, 0u);
    // The points are counted so that the two limits above 1 and below -1 cannot pass merely
    // because no point was looked at.
    size_t kept = 0;
    for (const tagWINDSTREAM_PARTICLE_TRAJECTORY& t : layer->particles->trajectories)
        for (const tagWINDSTREAM_PARTICLE_POINT& p : t.points) {
            EXPECT_LE(std::fabs(p.x), 1.0f);
            EXPECT_LE(std::fabs(p.y), 1.0f);
            ++kept;
        }
    // Some of the line lies beyond the box.
    int outside = 0;
    for (int lon = -180; lon < 180; ++lon) {
        float x = 0, y = 0;
        // In the box the map comes from hMP3d, not hMP. The return value is tested first, so x and
        // y are judged only for a point that could be projected.
        if (project_world2image(hMP3d, x, y, 1, float(lon), 30) != 0 || std::fabs(x) > 1 ||
            std::fabs(y) > 1)
            ++outside;
    }
    // This guards the test itself: if the line stayed inside the box, the limits checked above
    // would prove nothing.
    ASSERT_GT(outside, 10) << "the line must leave the box";
    EXPECT_GT(kept, 0u);
    // The dimension is static and shared by the components, so it is set back to the flat map for
    // whatever runs next.
    mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
}

TEST_F(StreamParticles, MeanSpeedGivesClassColourAndLevel) {
    const float undef = static_cast<float>(micaps_data11::undef);
    struct Case {
        std::vector<double> speeds;
        unsigned int color;  // red in the lowest byte
        int level;
    } cases[] = {
        {{1.2, 1.2, 1.2, 1.2}, 0xffff8000u, 1},         // 0xff0080ff
        {{6.3, 6.3, undef, 6.3, 6.3}, 0xff6ef078u, 4},  // missing speeds do not count
        {{30, 30, 30, 30}, 0xff0000ffu, 8},
        {{undef, undef, undef, undef}, 0xffff8000u, 1},
        {{-1, -1, -1, -1}, 0xffff8000u, 1},  // no recorded speed: slowest class, not index -1
    };
    std::vector<tagSTREAMLINE> lines;
    for (const Case& c : cases) lines.push_back(line(100, c.speeds));
    set_lines(lines);
    layer->create_streamline_particles();
    // Each line has four or five points and so gives exactly one trajectory, which is why
    // trajectory i can be compared with case i.
    ASSERT_EQ(layer->particles->count, sizeof cases / sizeof cases[0]);
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(layer->particles->trajectories[i].color, cases[i].color) << i;
        EXPECT_EQ(layer->particles->trajectories[i].rate, cases[i].level) << i;
    }
    EXPECT_EQ(layer->particles->steps, 8) << "the set's largest level";
    // The colour is also read byte by byte in memory order. On a little-endian machine 0xffff8000
    // lies there as 00 80 ff ff, that is red, green, blue, alpha.
    const unsigned char* bytes =
        reinterpret_cast<const unsigned char*>(&layer->particles->trajectories[0].color);
    EXPECT_EQ(bytes[0], 0x00);  // R, G, B, A of 0xff0080ff
    EXPECT_EQ(bytes[1], 0x80);
    EXPECT_EQ(bytes[2], 0xff);
    EXPECT_EQ(bytes[3], 0xff);
}

TEST_F(StreamParticles, SystemIsRemovedBeforeEveryAddAndRebuiltAfterChanges) {
    mGraphicComponent::update_content = false;  // keep the hand-made lines
    // A line of 35 points is cut into three trajectories, the count expected in the recorded set
    // below.
    set_lines({line(100, std::vector<double>(35, 4.0))});
    const double id = static_cast<double>(layer->id);
    using Calls = std::vector<std::string>;
    layer->Draw();
    // Remove comes first even on the first frame, when nothing has been added under this id yet.
    EXPECT_EQ(particle_calls(), (Calls{"Remove", "Add", "Render"}));
    for (const mgral_recorded_call* c : rec->named("particleSystemAdd")) {
        EXPECT_EQ(c->args[0], 0);
        EXPECT_EQ(c->args[1], id);
    }
    ASSERT_EQ(rec->particleSets.count(layer->id), 1u);
    EXPECT_EQ(rec->particleSets[layer->id].count, 3u);
    EXPECT_EQ(rec->named("particleSystemRemove")[0]->args[1], id);

    rec->clear();
    layer->Draw();
    EXPECT_EQ(particle_calls(), (Calls{"Render"})) << "the set is kept between frames";

    // Each change must make the next Draw build the set again. The list is run in order on the
    // same layer, and the refresh stands last because it turns content updates back on and so
    // gives up the hand-made line.
    struct Change {
        const char* what;
        std::function<void()> run;
    } changes[] = {
        {"projection", [&] { layer->OnProjChange(); }},
        {"dimension", [&] { layer->OnDimensionChanged(); }},
        {"refresh",
         [&] {
             // The view left the traced range: traced anew for it.
             mGraphicComponent::update_content = true;
             const float away[6] = {60, 80, -10, 10, 70, 0};
             std::memcpy(layer->streamline_range, away, sizeof away);
         }},
    };
    for (const Change& c : changes) {
        c.run();
        // The record is cleared after the change and before Draw, so only the calls made by Draw
        // itself are compared.
        rec->clear();
        layer->Draw();
        EXPECT_EQ(particle_calls(), (Calls{"Remove", "Add", "Render"})) << c.what;
    }
    rec->clear();
    delete layer;
    // TearDown deletes the pointer again, which does nothing once it is null.
    layer = nullptr;
    EXPECT_EQ(particle_calls(), (Calls{"Remove"}));
    EXPECT_TRUE(rec->particleSets.empty());
}

TEST_F(StreamParticles, NothingIsAddedWithoutLinesOrWithoutAProjection) {
    mGraphicComponent::update_content = false;
    // An empty set is still built and rendered, but it is not handed over with Add.
    layer->Draw();  // no lines traced yet
    EXPECT_EQ(rec->count("particleSystemAdd"), 0);
    EXPECT_EQ(rec->count("particleSystemRender"), 1);
    ASSERT_NE(layer->particles, nullptr);
    EXPECT_EQ(layer->particles->count, 0u);
    EXPECT_EQ(layer->particles->steps, 0);

    set_lines({line(100, std::vector<double>(10, 4.0))});
    // The projection handle is global. It is kept here and put back before the layer is deleted
    // and before the base fixture tears down.
    const int handle = hMP;
    hMP = -1;
    layer->create_streamline_particles();
    EXPECT_EQ(layer->particles, nullptr) << "no set without a projection in the flat map";
    hMP = handle;
    delete layer;  // never added: nothing to remove
    layer = nullptr;
    EXPECT_EQ(rec->count("particleSystemRemove"), 1) << "only the one before the first build";
}

// Colours and labels of the boxes drawn: each filled polygon with the colour set before it.
std::vector<std::pair<unsigned int, std::string>> colorbar_boxes(const mgral_recording& rec) {
    std::vector<std::pair<unsigned int, std::string>> boxes;
    // This holds the colour set last, so a box takes whatever foregroundColor3f came before it,
    // however many other calls lie between.
    float c[3] = {0, 0, 0};
    for (const mgral_recorded_call& call : rec.calls) {
        if (call.name == "foregroundColor3f")
            for (int i = 0; i < 3; ++i) c[i] = static_cast<float>(call.args[i]);
        if (call.name == "drawGeometricObject" && call.args[0] == 9)
            boxes.push_back({0xff000000u | unsigned(c[0] * 255 + 0.5f) << 16 |
                                 unsigned(c[1] * 255 + 0.5f) << 8 | unsigned(c[2] * 255 + 0.5f),
                             ""});
        // A string belongs to the box drawn last. Strings before the first box are ignored, and a
        // second string for the same box would replace the first.
        if (call.name == "drawString" && !boxes.empty()) boxes.back().second = call.text;
    }
    // The colours are packed with red in bits 16 to 23, the form of MCOLOR_PARTICLES, and not with
    // red lowest as in the trajectories. Adding 0.5 before the cut to an integer brings 0x80 / 255
    // back as 128 even if the float lies slightly below.
    return boxes;
}

TEST_F(StreamParticles, SpeedColourBarInDrawAndAlwaysOn) {
    mGraphicComponent::update_content = false;
    const char* labels[8] = {"2.5", "5", "7.5", "10", "12.5", "15", "17.5", "20"};
    for (bool show : {true, false}) {
        layer->param.show_colorbar = show;
        for (int pass = 0; pass < 2; ++pass) {
            rec->clear();
            // The first pass draws the bar through Draw, the second through DrawAlwaysOn. Both
            // must obey show_colorbar and give the same eight boxes.
            if (pass == 0) layer->Draw();
            else layer->DrawAlwaysOn();
            std::vector<std::pair<unsigned int, std::string>> boxes = colorbar_boxes(*rec);
            if (!show) {
                EXPECT_TRUE(boxes.empty()) << pass;
                continue;
            }
            ASSERT_EQ(boxes.size(), 8u) << pass;
            for (int i = 0; i < 8; ++i) {
                EXPECT_EQ(boxes[i].first, MCOLOR_PARTICLES[i]) << pass << " box " << i;
                EXPECT_EQ(boxes[i].second, labels[i]) << pass << " box " << i;
            }
        }
    }
    // Other graphics types draw no colour bar.
    layer->param.show_colorbar = true;
    layer->param.graphics_type = 0;
    rec->clear();
    layer->Draw();
    layer->DrawAlwaysOn();
    EXPECT_TRUE(colorbar_boxes(*rec).empty());
}

}  // namespace
