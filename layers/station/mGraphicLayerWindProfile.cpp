/*
 * Marks the site of one wind-profiler record with a dot and its station number, and makes the
 * layer's name from the digits of the record's time.
 */
#include "layers/station/mGraphicLayerWindProfile.h"

#include <cstdio>
#include <cstring>

#include "layers/contour/CoordinateConverterMap.h"
#include "layers/station/mStationPlot.h"

namespace {

// GBK: year, month, day, hour, minute, and "second-wind profiler radar data".
const char kYear[] = "\xc4\xea";
const char kMonth[] = "\xd4\xc2";
const char kDay[] = "\xc8\xd5";
const char kHour[] = "\xca\xb1";
const char kMinute[] = "\xb7\xd6";
const char kSecondTitle[] = "\xc3\xeb-\xb7\xe7\xc0\xaa\xcf\xdf\xc0\xd7\xb4\xef\xca\xfd\xbe\xdd";

}  // namespace

mGraphicLayerWindProfile::mGraphicLayerWindProfile(const char* path, const WindProfileRadar& record)
    : mGraphicLayer(path), data(record) {}

std::string mGraphicLayerWindProfile::name() const {
    char t[15];
    std::memset(t, '0', sizeof t);
    // The time may fill its array without a terminating zero, hence strnlen. Digits that are
    // absent stay '0' from the memset: "202405" gives 2024-05-00_00:00:00 in the plain form.
    const size_t n = strnlen(data.time, sizeof data.time);
    std::memcpy(t, data.time, n < 14 ? n : 14);
    auto part = [&t](int from, int count) { return std::string(t + from, count); };
    if (use_chinese_charset)
        return part(0, 4) + kYear + part(4, 2) + kMonth + part(6, 2) + kDay + part(8, 2) + kHour +
               part(10, 2) + kMinute + part(12, 2) + kSecondTitle;
    return part(0, 4) + "-" + part(4, 2) + "-" + part(6, 2) + "_" + part(8, 2) + ":" + part(10, 2) +
           ":" + part(12, 2) + " Wind Profile Data";
}

void mGraphicLayerWindProfile::Draw() {
    // Placed like any station in the view being drawn (the flat projection
    // would put it off the box and the globe).
    CoordinateConverterMap converter;
    // The view must be set before place, which positions the plot through this converter.
    converter.view = dimension == GRAPHICS_2D_PLANE ? 0 : 1;
    mStationPlot plot;
    if (!plot.place(converter, data.lon, data.lat)) return;
    char label[32];
    std::snprintf(label, sizeof label, "%d", data.station_id);
    plot.color(0xffff8040);
    const bool flat = dimension == GRAPHICS_2D_PLANE;
    // The vertical offset changes sign off the plane, as its direction is reversed there; this
    // keeps the number on the same side of the dot.
    plot.text(label, 0, flat ? 1.2f : -1.2f, 1, 0.75f, 0.4f);
    plot.dot();
}
