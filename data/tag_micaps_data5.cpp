/*
 * Gives new soundings and stations zeroed fields, a state clear() restores by assigning a fresh
 * object.
 */
#include "data/tag_micaps_data5.h"

tag_tlogp_station::tag_tlogp_station() : id(0), lon(0), lat(0), altitude(0), level_count(0) {}

tag_micaps_data5::tag_micaps_data5()
    : description{}, year(0), month(0), day(0), hour(0), station_count(0) {}

void tag_micaps_data5::clear() { *this = tag_micaps_data5(); }
