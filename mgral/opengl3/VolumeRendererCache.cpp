/*
 * Looks up volume renderers by key and grid serial, and owns them until they are evicted or the
 * cache is destroyed. A clock that counts calls stamps each use, so the smallest stamp is the
 * least recent. A miss in a full cache either reuses the oldest entry, if its key matches, or
 * deletes it before calling make.
 */
#include "mgral/opengl3/VolumeRendererCache.h"

#include "mgral/DVRBase.h"

VolumeRendererCache::~VolumeRendererCache() {
    for (Entry& e : m_entries) delete e.renderer;
}

DVRBase* VolumeRendererCache::get(const Key& key, std::uint64_t serial,
                                  const std::function<DVRBase*()>& make) {
    ++m_clock;
    Entry* sameKey = nullptr;
    for (Entry& e : m_entries)
        if (e.key == key) {
            if (e.serial == serial) {
                e.lastUse = m_clock;
                return m_current = e.renderer;
            }
            if (!sameKey || e.lastUse < sameKey->lastUse) sameKey = &e;
        }
    if (m_entries.size() >= m_capacity) {
        // Full: the least recently used renderer makes room; one of the same
        // identity is kept and draws the new grid (its bricks refill).
        size_t oldest = 0;
        for (size_t i = 1; i < m_entries.size(); ++i)
            if (m_entries[i].lastUse < m_entries[oldest].lastUse) oldest = i;
        // Each call stamps one entry at most, so no two stamps are equal: a match means that
        // sameKey is the oldest entry itself.
        if (sameKey && sameKey->lastUse == m_entries[oldest].lastUse) {
            sameKey->serial = serial;
            sameKey->lastUse = m_clock;
            return m_current = sameKey->renderer;
        }
        if (m_current == m_entries[oldest].renderer) m_current = nullptr;
        delete m_entries[oldest].renderer;
        m_entries.erase(m_entries.begin() + long(oldest));
    }
    DVRBase* made = make();
    if (!made) return m_current = nullptr;
    ++m_creations;
    m_entries.push_back({key, serial, m_clock, made});
    return m_current = made;
}
