#ifndef MGRAL_TAGWINDSTREAM_PARTICLE_H
#define MGRAL_TAGWINDSTREAM_PARTICLE_H

#include <cstdint>
#include <vector>

// Wind particles handed by a wind-field layer to the toolkit.

// A point of a trajectory in 3D view coordinates (globe or box).
struct tagWINDSTREAM_PARTICLE_POINT {
    float x, y, z;
    float speed;  // m/s, or the missing value
};

// A piece of a streamline that one particle travels.
struct tagWINDSTREAM_PARTICLE_TRAJECTORY {
    std::uint64_t count;  // points
    std::vector<tagWINDSTREAM_PARTICLE_POINT> points;
    std::uint32_t color;  // packed so that its bytes in memory read R, G, B, A
    std::uint16_t rate;   // speed class + 1, 1 to 8
};

// The particles of one wind-field layer.
struct tagWINDSTREAM_PARTICLE_SET {
    std::uint64_t count;  // trajectories
    std::vector<tagWINDSTREAM_PARTICLE_TRAJECTORY> trajectories;
    std::uint16_t steps;  // steps per point: the largest rate
};

#endif
