#ifndef MGRAL_PARTICLE_SYSTEM_TYPE_H
#define MGRAL_PARTICLE_SYSTEM_TYPE_H

// Kind of a particle system; wind streamlines are the only one.
enum PARTICLE_SYSTEM_TYPE {
    PARTICLE_SYSTEM_WIND_STREAMLINE = 0,
};

#endif
