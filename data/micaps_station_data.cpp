/*
 * Defines the missing value 9999 for four of the record classes, fills a surface record with one
 * default value, and turns degree-minute codes into degrees.
 */
#include "data/micaps_station_data.h"

const double micaps_data1::undef = 9999.0;
const double micaps_data2::undef = 9999.0;
const double micaps_data3::undef = 9999.0;
const double micaps_data8::undef = 9999.0;

void setDefaultValues(micapsData1Record* r, double value) {
    if (!r) return;
    const int iv = int(value);
    r->station_id = iv;
    r->lon = r->lat = r->altitude = value;
    r->station_level = 0;
    r->total_cloud = iv;
    r->wind_direction = r->wind_speed = r->pressure = r->pressure_change_3h = value;
    r->past_weather1 = r->past_weather2 = iv;
    r->precipitation_6h = value;
    r->low_cloud_type = r->low_cloud_amount = r->low_cloud_height = iv;
    r->dew_point = r->visibility = value;
    r->present_weather = iv;
    r->temperature = value;
    r->middle_cloud_type = r->high_cloud_type = iv;
    r->flag1 = r->flag2 = iv;
    r->additional1 = r->additional2 = value;
}

double degree_minute_to_degrees(int code) {
    // Division and remainder both truncate toward zero, so a negative code keeps its sign in both
    // parts: -11630 gives -116 and -30, which add up to -116.5.
    int degrees = code / 100;
    int minutes = code % 100;
    return degrees + minutes / 60.0;
}
