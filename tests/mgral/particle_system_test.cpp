// Wind particle systems on the CPU: ticks, interpolation, restarts, managers.
#include <gtest/gtest.h>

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

tagWINDSTREAM_PARTICLE_SET set(std::vector<tagWINDSTREAM_PARTICLE_TRAJECTORY> ts, std::uint16_t steps) {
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
    ticks(p, 5);  // tick 20, rate 4: k = 20 -> 12 -> 4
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
    s.count = 7;                  // a stored count that lies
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
