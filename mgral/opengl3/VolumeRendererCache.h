#ifndef MGRAL_OPENGL3_VOLUMERENDERERCACHE_H
#define MGRAL_OPENGL3_VOLUMERENDERERCACHE_H

#include <cstdint>
#include <functional>
#include <vector>

class DVRBase;

// A few volume renderers kept by identity (kind, bits, components, and the
// lighting of an isosurface) and the serial of the grid they last drew, so
// that layers drawn in one frame keep their own bricks. When full, the least
// recently used one goes.
class VolumeRendererCache {
  public:
    struct Key {
        int kind, bits, components;
        bool isosurfaceLighting;
        bool operator==(const Key& o) const {
            return kind == o.kind && bits == o.bits && components == o.components &&
                   isosurfaceLighting == o.isosurfaceLighting;
        }
    };

    explicit VolumeRendererCache(size_t capacity) : m_capacity(capacity ? capacity : 1) {}
    ~VolumeRendererCache();  // deletes every renderer

    // The renderer of this identity that last drew this grid, else a new one
    // from make (null from make: nothing kept). Marks it the most recent.
    DVRBase* get(const Key& key, std::uint64_t gridSerial, const std::function<DVRBase*()>& make);
    DVRBase* current() const { return m_current; }
    size_t size() const { return m_entries.size(); }
    unsigned creations() const { return m_creations; }

  private:
    VolumeRendererCache(const VolumeRendererCache&) = delete;
    VolumeRendererCache& operator=(const VolumeRendererCache&) = delete;
    struct Entry {
        Key key;
        std::uint64_t serial;
        std::uint64_t lastUse;
        DVRBase* renderer;
    };
    size_t m_capacity;
    std::vector<Entry> m_entries;
    std::uint64_t m_clock = 0;
    unsigned m_creations = 0;
    DVRBase* m_current = nullptr;
};

#endif
