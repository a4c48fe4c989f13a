/*
 * Supplies test input: make_levels runs fill_physics_layer on each observation, keeping order and
 * count, so result i belongs to observation i even when that level is invalid. summer_sounding
 * returns twelve raw levels with falling pressure and no missing value.
 */
#include "tlogp_support.h"

#include <cstddef>

#include "analysis/tlogp_physics.h"

std::vector<tag_physics_layer> make_levels(const std::vector<tag_tlogp_observe>& levels) {
    std::vector<tag_physics_layer> out(levels.size());
    for (size_t i = 0; i < levels.size(); ++i) fill_physics_layer(out[i], levels[i]);
    return out;
}

std::vector<tag_tlogp_observe> summer_sounding() {
    return {
        {1000, 100, 30, 22, 160, 4},     {925, 780, 25, 20, 180, 8},
        {850, 1500, 20, 16, 200, 10},    {700, 3100, 8, 0, 230, 14},
        {600, 4300, 0, -8, 240, 16},     {500, 5800, -8, -20, 250, 20},
        {400, 7500, -18, -32, 260, 24},  {300, 9600, -32, -45, 260, 30},
        {250, 10800, -42, -55, 265, 32}, {200, 12300, -52, -65, 270, 30},
        {150, 14100, -60, -75, 270, 25}, {100, 16500, -70, -85, 270, 15},
    };
}
