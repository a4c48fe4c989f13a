// Small hand-written soundings for the soundings window's pane tests.
#ifndef TALVIX_TESTS_SOUNDING_PANES_SUPPORT_H
#define TALVIX_TESTS_SOUNDING_PANES_SUPPORT_H

#include <string>
#include <vector>

#include "data/tag_micaps_data5.h"

struct PaneLevel {
    int p, z, t, td, dir, speed;
};

// One station per entry, ids given, each with the same levels unless given.
tag_micaps_data5 pane_soundings(const std::vector<int>& ids,
                                const std::vector<std::vector<PaneLevel>>& levels);
// Two stations (54511, 58238) of five levels each with winds.
tag_micaps_data5 two_station_soundings();
// The same as a type-5 file text.
std::string two_station_file_text();

#endif
