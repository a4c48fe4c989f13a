/*
 * Moves particles along wind trajectories in fixed ticks and passes their state to a renderer.
 * Trajectories come from SetData or ReadData; Generate then sizes the arrays and Reset places
 * particles at the start, so Generate must follow any change of trajectories. Update advances the
 * tick, moves the living particles and restarts the whole set once none is left. Particle i always
 * runs on trajectory i. The manager owns its systems, and a system owns its renderer, so removing
 * an entry frees both.
 */
#include "mgral/opengl3/ParticleSystem.h"

#include <algorithm>
#include <cstdio>

#include "mgral/opengl3/ParticleRenderer.h"

void ParticleData::initialize(int n, int flags) {
    release();
    // A count of zero or less leaves the arrays null. Otherwise the points start at zero, while
    // colours, lifetimes and spare hold indeterminate values until the caller fills them.
    alive = count = n > 0 ? n : 0;
    if (count == 0) return;
    auto points = [this](int flag, int flags) {
        if (!(flags & flag)) return static_cast<Point*>(nullptr);
        Point* p = new Point[count];
        std::fill(&p[0][0], &p[0][0] + 3 * count, 0.0f);
        return p;
    };
    trailing = points(1, flags);
    middle = points(2, flags);
    leading = points(4, flags);
    if (flags & 8) colors = new std::uint32_t[count];
    if (flags & 16) lifetimes = new std::int32_t[count];
    if (flags & 32) spare = new std::uint32_t[count];
}

void ParticleData::release() {
    delete[] trailing;
    delete[] middle;
    delete[] leading;
    delete[] colors;
    delete[] lifetimes;
    delete[] spare;
    // Null pointers make a second release harmless, which matters because initialize and the
    // destructor both call it.
    trailing = middle = leading = nullptr;
    colors = spare = nullptr;
    lifetimes = nullptr;
    alive = count = 0;
}

// ---- systems

ParticleSystem::~ParticleSystem() { delete m_renderer; }

void ParticleSystem::setRenderer(ParticleRenderer* r) {
    // Setting the same renderer again must not delete the object that is about to be kept. A null
    // argument drops the current one.
    if (r == m_renderer) return;
    delete m_renderer;
    m_renderer = r;
}

void ParticleSystemWindStreamline::SetData(const tagWINDSTREAM_PARTICLE_SET* set) {
    if (!set) return;
    // The vectors are the truth: a stored count may disagree with them.
    m_trajectories = set->trajectories;
    for (tagWINDSTREAM_PARTICLE_TRAJECTORY& t : m_trajectories) t.count = t.points.size();
    m_count = m_trajectories.size();
    // m_steps divides in placeParticle, so zero becomes 1.
    m_steps = set->steps > 0 ? set->steps : 1;
}

namespace {

const std::size_t kPiecePoints = 20;  // points of one trajectory read from a file
const std::size_t kShortestRemainder = 5;

// A piece is kept when it starts north-east of (30, 10) and ends south-west of (150, 70).
bool piece_in_bounds(const std::vector<tagWINDSTREAM_PARTICLE_POINT>& p) {
    // The piece must not be empty; the callers pass at least kShortestRemainder points.
    return p.front().x >= 30 && p.front().y >= 10 && p.back().x <= 150 && p.back().y <= 70;
}

void keep_piece(std::vector<tagWINDSTREAM_PARTICLE_POINT>& piece,
                std::vector<tagWINDSTREAM_PARTICLE_TRAJECTORY>& out) {
    if (piece_in_bounds(piece)) {
        tagWINDSTREAM_PARTICLE_TRAJECTORY t;
        t.count = piece.size();
        t.points = piece;
        t.color = 0;
        // With rate 0 the particle rests on the first three points of its piece for its whole
        // life.
        t.rate = 0;
        out.push_back(std::move(t));
    }
    piece.clear();
}

}  // namespace

void ParticleSystemWindStreamline::ReadData(const char* path) {
    std::FILE* f = path ? std::fopen(path, "r") : nullptr;
    if (!f) return;
    // Reached once the file is open, so a path that cannot be opened leaves the earlier
    // trajectories in place.
    m_trajectories.clear();
    m_count = 0;
    int id = 0;
    long long n = 0;
    // The counts are not trusted: a record ends at its count or where the file does.
    while (std::fscanf(f, "%d %lld", &id, &n) == 2) {
        std::vector<tagWINDSTREAM_PARTICLE_POINT> piece;
        bool complete = true;
        for (long long i = 0; i < n; ++i) {
            float x, y;
            if (std::fscanf(f, "%f %f", &x, &y) != 2) {
                complete = false;
                break;
            }
            piece.push_back({x, y, 0.0f, 0.0f});
            if (piece.size() == kPiecePoints) keep_piece(piece, m_trajectories);
        }
        // A record of 47 points gives pieces of 20, 20 and 7; one of 43 loses its last 3. The
        // remainder of a record cut short by the file's end is treated the same way before reading
        // stops.
        if (piece.size() >= kShortestRemainder) keep_piece(piece, m_trajectories);
        if (!complete) break;
    }
    std::fclose(f);
    m_count = m_trajectories.size();
}

void ParticleSystemWindStreamline::Generate(int n) {
    const int count = int(std::min<std::uint64_t>(n > 0 ? std::uint64_t(n) : 0, m_count));
    // 31 = 1 + 2 + 4 + 8 + 16: every array but the spare. The count is capped at the number of
    // trajectories because particles index them directly.
    m_data.initialize(count, 31);
    Reset(count);
}

void ParticleSystemWindStreamline::Reset(int count) {
    m_tick = 0;
    count = std::min(count, m_data.count);
    for (int i = 0; i < count; ++i) {
        const tagWINDSTREAM_PARTICLE_TRAJECTORY& t = m_trajectories[i];
        m_data.colors[i] = t.color;
        // Fewer than three points carry no particle: it stays dead.
        if (t.points.size() < 3) {
            m_data.lifetimes[i] = 0;
            continue;
        }
        const tagWINDSTREAM_PARTICLE_POINT* p = t.points.data();
        ParticleData::Point* targets[3] = {m_data.trailing, m_data.middle, m_data.leading};
        for (int c = 0; c < 3; ++c) {
            targets[c][i][0] = p[c].x;
            targets[c][i][1] = p[c].y;
            targets[c][i][2] = p[c].z;
        }
        // Lifetime in ticks: 10 points with 4 steps give (10 - 2) * 4 = 32, long enough for a
        // particle of rate 1 to travel the trajectory once.
        m_data.lifetimes[i] = std::int32_t((t.points.size() - 2) * m_steps);
    }
}

// Needs at least three points: with fewer, the wrapping loop would never end, so Update tests for
// that first. Progress U counts in S-ths of a point. With 10 points, S = 4, rate 3 and tick 5, U
// is 15, so k = 3 and f = 0.75: the trailing point lies three quarters of the way from p[3] to
// p[4].
void ParticleSystemWindStreamline::placeParticle(int i) {
    const tagWINDSTREAM_PARTICLE_TRAJECTORY& t = m_trajectories[i];
    const long n = long(t.points.size());
    const long S = m_steps;
    const long U = long(t.rate) * m_tick;
    long k = U / S;
    while (k >= n - 2) k = k + 2 - n;
    const float f = float(U % S) / float(S);
    const tagWINDSTREAM_PARTICLE_POINT* p = t.points.data();
    auto mix = [f](const tagWINDSTREAM_PARTICLE_POINT& a, const tagWINDSTREAM_PARTICLE_POINT& b,
                   float* out) {
        out[0] = a.x * (1.0f - f) + b.x * f;
        out[1] = a.y * (1.0f - f) + b.y * f;
        out[2] = a.z * (1.0f - f) + b.z * f;
    };
    if (f == 0.0f) {
        mix(p[k], p[k], m_data.trailing[i]);
        mix(p[k + 1], p[k + 1], m_data.middle[i]);
        mix(p[k + 2], p[k + 2], m_data.leading[i]);
        return;
    }
    mix(p[k], p[k + 1], m_data.trailing[i]);
    mix(p[k + 1], p[k + 2], m_data.middle[i]);
    // At k = n - 3 the leading point already sits on the last trajectory point and there is no p[k
    // + 3] to blend with, so it waits there while the other two move up.
    if (k == n - 3) mix(p[k + 2], p[k + 2], m_data.leading[i]);
    else mix(p[k + 2], p[k + 3], m_data.leading[i]);
}

void ParticleSystemWindStreamline::Update(float, float step, const Matrix& model,
                                          const Matrix& view, const Matrix& projection) {
    // Steps of 0.04 produce a tick on the third call. The excess over 0.1 is dropped, so one call
    // makes at most one tick, however long the step. Between ticks the renderer keeps its last
    // instances and matrices.
    m_accumulated += step;
    if (m_accumulated < 0.1f) return;
    m_accumulated = 0.0f;
    ++m_tick;
    m_data.alive = m_data.count;
    for (int i = 0; i < m_data.count; ++i) {
        const std::int32_t before = m_data.lifetimes[i]--;
        // A lifetime of 1 has just dropped to 0, which the renderer skips. Dead particles keep
        // counting down below zero until the common restart.
        if (before <= 1 || m_trajectories[i].points.size() < 3) {
            --m_data.alive;
            continue;
        }
        placeParticle(i);
    }
    // Restarting before the renderer is updated means it receives the starting positions in this
    // same tick rather than an empty set.
    if (m_data.alive == 0) {
        Reset(m_data.count);
        m_data.alive = m_data.count;
    }
    if (m_renderer) {
        m_renderer->UpdateMVP(model, view, projection);
        m_renderer->Update(&m_data);
    }
}

// ---- managers

ParticleSystemManager::~ParticleSystemManager() {
    for (ParticleSystemInfo& s : m_systems) delete s.system;
}

void ParticleSystemManager::RemoveSystem(PARTICLE_SYSTEM_TYPE type, unsigned long id) {
    for (auto it = m_systems.begin(); it != m_systems.end(); ++it)
        if (it->type == type && it->id == id) {
            delete it->system;
            m_systems.erase(it);
            // Erasing invalidates the iterator, so the loop has to end here.
            return;
        }
}

void ParticleSystemManager::Update(float time, float step, const ParticleSystem::Matrix& model,
                                   const ParticleSystem::Matrix& view,
                                   const ParticleSystem::Matrix& projection) {
    for (ParticleSystemInfo& s : m_systems)
        if (s.system) s.system->Update(time, step, model, view, projection);
}

ParticleSystem* ParticleSystemManager::find(PARTICLE_SYSTEM_TYPE type, unsigned long id) const {
    for (const ParticleSystemInfo& s : m_systems)
        if (s.type == type && s.id == id) return s.system;
    return nullptr;
}

void ParticleSystemManager::Render(PARTICLE_SYSTEM_TYPE type, unsigned long id) {
    ParticleSystem* s = find(type, id);
    // An unknown pair, an entry without a system and a system without a renderer all draw nothing.
    if (s && s->renderer()) s->renderer()->Render();
}
