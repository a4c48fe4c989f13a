#pragma once
// Result of an isoline analysis: traced isolines with their labels, and shaded polygons.
// Coordinates are world coordinates (degrees, or plane units of a projected grid).
#include <cstdint>
#include <vector>

#include "data/isolineRecords.h"

struct tag_isoline {
    double value = 0;     // level
    bool closed = false;  // first and last node are the same point
    uint64_t node_count = 0;
    std::vector<tag_isoline_node> nodes;
    uint64_t label_count = 0;
    std::vector<tag_isoline_label> labels;
};

struct tag_shade_isoline {
    int level_index = 0;  // colour index 0..99
    double value = 0;     // level whose line bounds the polygon
    int kind = 0;         // 0 delivered at once, 1 a hole painted after its strip
    uint64_t node_count = 0;
    std::vector<tag_isoline_node> nodes;  // implicitly closed outline
};

struct tag_isoline_layer {
    uint64_t isoline_count = 0;
    std::vector<tag_isoline> isolines;  // in tracing order
    uint64_t shade_count = 0;
    std::vector<tag_shade_isoline> shades;  // in painting order
};
