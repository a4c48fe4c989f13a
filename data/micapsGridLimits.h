#pragma once
// Size checks shared by the MICAPS grid readers: sizes come from the file and are trusted
// only when they are positive, bounded and could be held by the bytes that are left.
#include <cstddef>
#include <cstdint>

// Most values a text grid may declare (2^28: a 2 GiB array of doubles).
constexpr int64_t kMaxGridValues = int64_t(1) << 28;

// True when count values (each at least one digit and one separator, the last without one)
// fit in the remaining bytes.
inline bool values_fit(int64_t count, size_t remaining) {
    return count <= (static_cast<int64_t>(remaining) + 1) / 2;
}
