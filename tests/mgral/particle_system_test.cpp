// Wind particle systems on the CPU: ticks, interpolation, restarts, managers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "mgral/opengl3/ParticleSystem.h"

namespace {

tagWINDSTREAM_PARTICLE_TRAJECTORY line(int n, std::uint16_t rate, float y = 0) {
    tagWINDSTREAM_PARTICLE_TRAJECTORY t;
    for (int i = 0; i < n; ++i) t.points.push_back({float(i), y, 0, 5});
    t.count = t.points.size();
    t.color = 0xff0000ffu;
    t.rate = rate;
    return t;
}

tagWINDSTREAM_PARTICLE_SET set(std::vector<tagWINDSTREAM_PARTICLE_TRAJECTORY> ts,
                               std::uint16_t steps) {
    tagWINDSTREAM_PARTICLE_SET s;
    s.trajectories = ts;
    s.count = ts.size();
    s.steps = steps;
    return s;
}

const ParticleSystem::Matrix kI = ParticleSystem::Matrix::identity();

void ticks(ParticleSystemWindStreamline& s, int n) {
    for (int i = 0; i < n; ++i) s.Update(0, 0.2f, kI, kI, kI);
}

// A manager that makes wind systems without a renderer.
class CpuManager : public ParticleSystemManager {
  public:
    void AddSystem(PARTICLE_SYSTEM_TYPE type, unsigned long id, const void* data) override {
        RemoveSystem(type, id);
        ParticleSystemWindStreamline* s = new ParticleSystemWindStreamline;
        s->SetData(static_cast<const tagWINDSTREAM_PARTICLE_SET*>(data));
        s->Generate(int(s->trajectories().size()));
        m_systems.push_back({type, id, s});
    }
};

}  // namespace

TEST(ParticleSystemTest, TicksMoveAlongTheTrajectory) {
    auto s = set({line(10, 2), line(10, 4, 1)}, 4);
    ParticleSystemWindStreamline p;
    p.SetData(&s);
    p.Generate(2);
    ParticleData& d = p.data();
    EXPECT_EQ(d.lifetimes[0], 32);  // (10 - 2) x 4
    ticks(p, 1);                    // U = 2: k = 0, f = 0.5
    EXPECT_FLOAT_EQ(d.trailing[0][0], 0.5f);
    EXPECT_FLOAT_EQ(d.middle[0][0], 1.5f);
    EXPECT_FLOAT_EQ(d.leading[0][0], 2.5f);
    ticks(p, 1);  // k = 1, f = 0
    EXPECT_FLOAT_EQ(d.trailing[0][0], 1.0f);
    EXPECT_FLOAT_EQ(d.leading[0][0], 3.0f);
    ticks(p, 13);  // tick 15: U = 30, k = 7 = n - 3, f = 0.5
    EXPECT_FLOAT_EQ(d.middle[0][0], 8.5f);
    EXPECT_FLOAT_EQ(d.leading[0][0], 9.0f);  // the last point itself
    ticks(p, 5);                             // tick 20, rate 4: k = 20 -> 12 -> 4
    EXPECT_FLOAT_EQ(d.trailing[1][0], 4.0f);
    EXPECT_FLOAT_EQ(d.trailing[1][1], 1.0f);
}

TEST(ParticleSystemTest, SmallStepsAccumulateToOneTick) {
    auto s = set({line(10, 1)}, 1);
    ParticleSystemWindStreamline p;
    p.SetData(&s);
    p.Generate(1);
    p.Update(0, 0.06f, kI, kI, kI);
    EXPECT_EQ(p.tick(), 0);
    p.Update(0, 0.06f, kI, kI, kI);
    EXPECT_EQ(p.tick(), 1);
    p.Update(0, 0.3f, kI, kI, kI);
    p.Update(0, 0.3f, kI, kI, kI);
    EXPECT_EQ(p.tick(), 3);
}

TEST(ParticleSystemTest, AllRestartWhenTheLastDies) {
    auto s = set({line(4, 1), line(5, 1)}, 1);  // lifetimes 2 and 3 ticks
    ParticleSystemWindStreamline p;
    p.SetData(&s);
    p.Generate(2);
    ticks(p, 2);
    EXPECT_EQ(p.data().alive, 1);
    EXPECT_FLOAT_EQ(p.data().trailing[0][0], 1.0f);  // the dead keep their last points
    ticks(p, 1);
    EXPECT_EQ(p.tick(), 0);  // reset in this tick
    EXPECT_EQ(p.data().alive, 2);
    EXPECT_EQ(p.data().lifetimes[1], 3);
    EXPECT_FLOAT_EQ(p.data().trailing[1][0], 0.0f);
}

TEST(ParticleSystemTest, ShortOrInconsistentSetsReadNothingOutside) {
    auto s = set({line(2, 1), line(6, 1)}, 1);
    s.count = 7;                   // a stored count that lies
    s.trajectories[1].count = 99;  // and a point count too
    ParticleSystemWindStreamline p;
    p.SetData(&s);
    p.Generate(7);
    EXPECT_EQ(p.data().count, 2);
    EXPECT_EQ(p.data().lifetimes[0], 0);  // too short: never alive
    ticks(p, 30);
    EXPECT_LE(p.data().leading[1][0], 5.0f);

    CpuManager manager;
    manager.AddSystem(PARTICLE_SYSTEM_WIND_STREAMLINE, 7, &s);
    manager.AddSystem(PARTICLE_SYSTEM_WIND_STREAMLINE, 7, &s);
    EXPECT_EQ(manager.size(), 1u);
    manager.Render(PARTICLE_SYSTEM_WIND_STREAMLINE, 8);  // no such system
    manager.Update(0, 0.2f, kI, kI, kI);
    manager.RemoveSystem(PARTICLE_SYSTEM_WIND_STREAMLINE, 7);
    EXPECT_EQ(manager.size(), 0u);
}

namespace {

// One record of n points along a row, from x0 in steps of dx.
std::string record(int id, int n, float x0, float dx, float y) {
    std::string s = std::to_string(id) + " " + std::to_string(n) + "\n";
    for (int i = 0; i < n; ++i) s += std::to_string(x0 + dx * i) + " " + std::to_string(y) + "\n";
    return s;
}

std::string write_text(const std::string& name, const std::string& text) {
    std::string path = testing::TempDir() + name;
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(text.c_str(), f);
    std::fclose(f);
    return path;
}

}  // namespace

TEST(ParticleSystemTest, ReadDataCutsRecordsIntoPiecesInsideTheBounds) {
    // 47 points eastwards from x = 120: the first piece lies inside; the second
    // ends east of 150 and is dropped, the remainder of 7 too. Then 46 points
    // inside: two pieces and a remainder of 6. Then 24 points inside: one piece,
    // and a remainder of 4, too short to keep.
    std::string text =
        record(1, 47, 120, 1, 40) + record(2, 46, 40, 1, 20) + record(3, 24, 50, 1, 60);
    ParticleSystemWindStreamline p;
    p.ReadData(write_text("particles.txt", text).c_str());
    const auto& t = p.trajectories();
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[0].points.size(), 20u);
    EXPECT_FLOAT_EQ(t[0].points.front().x, 120);
    EXPECT_FLOAT_EQ(t[0].points.back().x, 139);
    EXPECT_FLOAT_EQ(t[0].points.back().y, 40);
    EXPECT_FLOAT_EQ(t[1].points.front().x, 40);
    EXPECT_FLOAT_EQ(t[2].points.front().x, 60);
    EXPECT_EQ(t[3].points.size(), 6u);
    EXPECT_FLOAT_EQ(t[3].points.front().x, 80);
    EXPECT_EQ(t[4].points.size(), 20u);
    EXPECT_FLOAT_EQ(t[4].points.front().y, 60);
    for (const auto& tr : t) {
        EXPECT_EQ(tr.count, tr.points.size());
        EXPECT_EQ(tr.color, 0u);
        EXPECT_EQ(tr.rate, 0u);
        EXPECT_FLOAT_EQ(tr.points.back().z, 0);
        EXPECT_FLOAT_EQ(tr.points.back().speed, 0);
    }
}

TEST(ParticleSystemTest, ReadDataReadsAsFarAsTheFileGoes) {
    struct Case {
        const char* name;
        std::string text;
        size_t pieces;
    };
    const Case cases[] = {
        // A count far beyond the points that follow: the piece and the remainder of 5 are kept.
        {"huge_count", "7 2000000000\n" + record(0, 25, 40, 1, 20).substr(5), 2},
        // A negative count reads no points; the next record still reads.
        {"negative_count", "7 -5\n" + record(8, 20, 40, 1, 20), 1},
        // A word where a number should be ends the reading.
        {"garbage", record(1, 20, 40, 1, 20) + "2 20\n41 x\n", 1},
        {"empty", "", 0},
    };
    for (const Case& c : cases) {
        ParticleSystemWindStreamline p;
        p.ReadData(write_text(std::string(c.name) + ".txt", c.text).c_str());
        EXPECT_EQ(p.trajectories().size(), c.pieces) << c.name;
    }
}

TEST(ParticleSystemTest, ReadDataOfAMissingFileKeepsTheTrajectories) {
    auto s = set({line(10, 2)}, 2);
    ParticleSystemWindStreamline p;
    p.SetData(&s);
    p.ReadData((testing::TempDir() + "no_such_particles.txt").c_str());
    EXPECT_EQ(p.trajectories().size(), 1u);
}
