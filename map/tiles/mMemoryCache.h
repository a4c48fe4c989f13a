#ifndef MAP_TILES_MMEMORYCACHE_H
#define MAP_TILES_MMEMORYCACHE_H

#include <sys/time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "util/mSystem.h"

// A byte-bounded least-recently-used cache of copies of T under text keys.
// T needs copying and a size() estimate from its owner (given at addEntry).
template <class T>
class mMemoryCache {
  public:
    struct CacheEntry {
        std::string key;
        T object;
        uint64_t size;       // bytes, as given
        int64_t lastAccess;  // wall clock, milliseconds
        struct comparator {
            bool operator()(const CacheEntry* a, const CacheEntry* b) const {
                return a->lastAccess < b->lastAccess;
            }
        };
    };

    mMemoryCache(uint64_t capacity, uint64_t lowWater)
        : capacity(capacity), low_water(lowWater), used(0) {
        if (this->capacity == 0) {
            std::fprintf(stderr, "the specified capacity (%ld) is invalid\n", 0L);
            this->capacity = 134217728ull;
        }
        if (low_water == 0 || low_water >= this->capacity) {
            std::fprintf(stderr, "the specified lowWater (%ld) is invalid\n", long(lowWater));
            low_water = this->capacity * 9 / 10;
        }
        free_bytes = this->capacity;
    }

    // The cached object (the cache's own), null when absent; refreshes its time.
    T* getEntryByKey(const std::string& key) {
        auto it = entries.find(key);
        if (it == entries.end()) return nullptr;
        it->second.lastAccess = now();
        return &it->second.object;
    }

    void removeEntryByKey(const std::string& key) {
        auto it = entries.find(key);
        if (it == entries.end()) return;
        used -= std::min(used, it->second.size);
        entries.erase(it);
        refreshFree();
    }

    // Stores a copy. An entry larger than the capacity empties the cache and
    // is still kept; free then stays 0 until used falls below the capacity.
    void addEntry(const std::string& key, const T& object, uint64_t size) {
        removeEntryByKey(key);
        if (capacity < used + size) trimCache(size);
        used += size;
        refreshFree();
        entries.emplace(key, CacheEntry{key, object, size, now()});
    }

    void trimCache(uint64_t extra) {
        if (entries.empty()) return;
        std::vector<const CacheEntry*> order;
        order.reserve(entries.size());
        for (const auto& e : entries) order.push_back(&e.second);
        std::stable_sort(order.begin(), order.end(), typename CacheEntry::comparator());
        std::vector<std::string> doomed;
        for (const CacheEntry* e : order) {
            if (!(used > low_water || free_bytes < extra)) break;
            used -= std::min(used, e->size);
            refreshFree();
            doomed.push_back(e->key);
        }
        for (const std::string& k : doomed) entries.erase(k);
    }

    void clear() {
        entries.clear();
        used = 0;
        refreshFree();
    }

    // Capacity from the machine: an eighth of its memory, at most 256 MiB.
    void setCapacityFromMemory() {
        const uint64_t memory = mGetTotalPhysicalMemory();
        const uint64_t wanted = std::min<uint64_t>(memory / 8, 268435456ull);
        if (wanted == 0) {
            std::fprintf(stderr, "the specified capacity (%ld) is invalid\n", 0L);
            return;
        }
        const uint64_t old = capacity;
        capacity = wanted;
        low_water = wanted * 9 / 10;
        refreshFree();
        if (old > wanted) trimCache(0);
    }

    size_t count() const { return entries.size(); }
    bool contains(const std::string& key) const { return entries.count(key) != 0; }

    uint64_t capacity;
    uint64_t low_water;
    uint64_t used;
    uint64_t free_bytes;  // capacity - used, never below 0
    std::map<std::string, CacheEntry> entries;

  private:
    void refreshFree() { free_bytes = used < capacity ? capacity - used : 0; }
    static int64_t now() {
        timeval tv;
        gettimeofday(&tv, nullptr);
        return int64_t(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
    }
};

#endif
