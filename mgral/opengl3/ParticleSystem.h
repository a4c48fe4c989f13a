#ifndef MGRAL_OPENGL3_PARTICLESYSTEM_H
#define MGRAL_OPENGL3_PARTICLESYSTEM_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mgral/PARTICLE_SYSTEM_TYPE.h"
#include "mgral/mRenderTypes.h"
#include "mgral/tagWINDSTREAM_PARTICLE.h"

class ParticleRenderer;

// Particle state in flat arrays, allocated by layout flags: 1 trailing,
// 2 middle, 4 leading points, 8 colours, 16 lifetimes (ticks), 32 a spare.
struct ParticleData {
    typedef float Point[3];
    Point* trailing = nullptr;
    Point* middle = nullptr;
    Point* leading = nullptr;
    std::uint32_t* colors = nullptr;
    std::int32_t* lifetimes = nullptr;
    std::uint32_t* spare = nullptr;
    int alive = 0;
    int count = 0;

    ParticleData() {}
    ~ParticleData() { release(); }
    ParticleData(const ParticleData&) = delete;
    ParticleData& operator=(const ParticleData&) = delete;
    void initialize(int count, int flags);
    void release();
};

class ParticleSystem {
  public:
    typedef mRender::mMatrix4x4<float> Matrix;
    virtual ~ParticleSystem();
    virtual void Generate(int count) = 0;
    virtual void Update(float time, float step, const Matrix& model, const Matrix& view,
                        const Matrix& projection) = 0;

    void setRenderer(ParticleRenderer* r);  // owned
    ParticleRenderer* renderer() const { return m_renderer; }
    ParticleData& data() { return m_data; }

  protected:
    ParticleData m_data;
    ParticleRenderer* m_renderer = nullptr;
};

// Particles running along the trajectories of one wind-field layer, one
// trajectory point per tick for the fastest, slower for the others.
class ParticleSystemWindStreamline : public ParticleSystem {
  public:
    void Generate(int count) override;
    void Update(float time, float step, const Matrix& model, const Matrix& view,
                const Matrix& projection) override;
    void Reset(int count);
    void SetData(const tagWINDSTREAM_PARTICLE_SET* set);
    // Trajectories from a text file: records of an identifier, a point count n
    // and n x, y pairs, cut into pieces of 20 points. Nothing when unreadable.
    void ReadData(const char* path);

    int tick() const { return m_tick; }
    const std::vector<tagWINDSTREAM_PARTICLE_TRAJECTORY>& trajectories() const {
        return m_trajectories;
    }

  private:
    void placeParticle(int i);

    std::uint64_t m_count = 0;
    std::vector<tagWINDSTREAM_PARTICLE_TRAJECTORY> m_trajectories;
    std::uint16_t m_steps = 1;
    int m_tick = 0;
    float m_accumulated = 0.0f;
};

struct ParticleSystemInfo {
    PARTICLE_SYSTEM_TYPE type;
    unsigned long id;
    ParticleSystem* system;  // owned, may be null
};

class ParticleSystemManager {
  public:
    virtual ~ParticleSystemManager();
    virtual void AddSystem(PARTICLE_SYSTEM_TYPE type, unsigned long id, const void* data) = 0;
    void RemoveSystem(PARTICLE_SYSTEM_TYPE type, unsigned long id);
    void Update(float time, float step, const ParticleSystem::Matrix& model,
                const ParticleSystem::Matrix& view, const ParticleSystem::Matrix& projection);
    void Render(PARTICLE_SYSTEM_TYPE type, unsigned long id);
    ParticleSystem* find(PARTICLE_SYSTEM_TYPE type, unsigned long id) const;
    size_t size() const { return m_systems.size(); }

  protected:
    std::vector<ParticleSystemInfo> m_systems;
};

// Makes wind systems with their GL renderers and the wedge sprite.
class ParticleSystemManagerGL : public ParticleSystemManager {
  public:
    void AddSystem(PARTICLE_SYSTEM_TYPE type, unsigned long id, const void* data) override;
};

#endif
