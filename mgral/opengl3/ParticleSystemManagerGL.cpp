/*
 * Builds a wind particle system from a trajectory set, gives it a sprite and a renderer, and
 * registers it under its type and identifier.
 */
#include "mgral/opengl3/DDSTextureLoader.h"
#include "mgral/opengl3/ParticleRenderer.h"
#include "mgral/opengl3/ParticleSystem.h"
#include "util/mResource.h"

void ParticleSystemManagerGL::AddSystem(PARTICLE_SYSTEM_TYPE type, unsigned long id,
                                        const void* data) {
    // Removing first makes a repeated pair replace the old system, since lookups stop at the first
    // match.
    RemoveSystem(type, id);
    ParticleSystem* system = nullptr;
    if (type == PARTICLE_SYSTEM_WIND_STREAMLINE && data) {
        const tagWINDSTREAM_PARTICLE_SET* set =
            static_cast<const tagWINDSTREAM_PARTICLE_SET*>(data);
        ParticleSystemWindStreamline* wind = new ParticleSystemWindStreamline;
        wind->SetData(set);
        char sprite[260];
        absoluteBundleResourcePath("particle_wedge.dds", nullptr, sprite);
        const unsigned int texture = CreateDDSTextureFromFile(sprite);
        // Taken after SetData, so the renderer and the particle arrays get the same size.
        const int count = int(wind->trajectories().size());
        ParticleRendererGLStreamline* renderer =
            new ParticleRendererGLStreamline(0, count, texture);
        renderer->setParticleSize(1.0f, 10.0f);
        wind->setRenderer(renderer);
        wind->Generate(count);
        system = wind;
    }
    // Other types, or null data, still get an entry, with a null system that Update and Render
    // skip.
    m_systems.push_back(ParticleSystemInfo{type, id, system});
}
