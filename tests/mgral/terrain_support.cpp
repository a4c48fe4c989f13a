/*
 * Builds terrain tiles and cuts images for the terrain tests. Both tile makers pass one shared
 * loop a rule that places longitude, latitude and height, either on a plane or on the globe.
 * Heights can come from MarbleElevation, which treats two pictures as one grid of 1350 x 675
 * samples and blends the four around a point. Tiles and images both run from south to north, so
 * they fit together without a flip.
 */
#include "mgral/terrain_support.h"

#include <algorithm>
#include <cmath>

#include "util/mGlobe.h"

namespace {

const unsigned kTile = 256;

template <class Place>
std::vector<tag_mpoint> tile(const mGeoSector& s, const HeightField& h, Place place) {
    std::vector<tag_mpoint> pts(kTile * kTile);
    for (unsigned i = 0; i < kTile; ++i)
        for (unsigned j = 0; j < kTile; ++j) {
            // Dividing by 255 puts the first and last points exactly on the sector's edges, so
            // neighbouring tiles meet.
            const float lat = s.latFrom + (s.latTo - s.latFrom) * float(i) / float(kTile - 1);
            const float lon = s.lonFrom + (s.lonTo - s.lonFrom) * float(j) / float(kTile - 1);
            // An empty height function gives a flat tile at height 0.
            pts[i * kTile + j] = place(lon, lat, h ? h(lon, lat) : 0.0f);
        }
    return pts;
}

}  // namespace

std::vector<tag_mpoint> planeTile(const mGeoSector& s, const HeightField& h, float scale) {
    return tile(s, h, [scale](float lon, float lat, float m) {
        return tag_mpoint{lon, lat, m * scale};
    });
}

std::vector<tag_mpoint> globeTile(const mGeoSector& s, const HeightField& h, float exaggeration) {
    return tile(s, h, [exaggeration](float lon, float lat, float m) {
        tag_mpoint p;
        geographic2cardisian(6371110.0f + m * exaggeration, lon, lat, &p.x, &p.y, &p.z);
        return p;
    });
}

std::string MarbleElevation::directory() {
    return "/usr/share/marble/data/maps/earth/srtm2/0/000000";
}

MarbleElevation::MarbleElevation()
    : m_west(QString::fromStdString(directory() + "/000000_000000.png")),
      m_east(QString::fromStdString(directory() + "/000000_000001.png")) {}

float MarbleElevation::sample(int x, int y) const {
    // The blend asks for one column or row beyond the grid at its borders, such as x = -1 at 180
    // W; that becomes column 0.
    x = std::max(0, std::min(x, 1349));
    y = std::max(0, std::min(y, 674));
    const QImage& img = x < 675 ? m_west : m_east;
    const QRgb c = img.pixel(x % 675, y);
    // Green is the high byte and blue the low byte of a signed 16-bit height: 65436 stands for
    // -100.
    const int v = (qGreen(c) << 8) | qBlue(c);
    const int metres = v > 32767 ? v - 65536 : v;
    return metres < -450 || metres > 9000 ? 0.0f : float(std::max(metres, 0));
}

float MarbleElevation::operator()(float lon, float lat) const {
    // Samples sit at pixel centres, hence the half. Longitude 0 gives 674.5, midway between the
    // last western and the first eastern column.
    const float fx = (lon + 180.0f) * 1350.0f / 360.0f - 0.5f;
    const float fy = (90.0f - lat) * 675.0f / 180.0f - 0.5f;
    const int x = int(std::floor(fx)), y = int(std::floor(fy));
    const float ax = fx - x, ay = fy - y;
    return (1 - ay) * ((1 - ax) * sample(x, y) + ax * sample(x + 1, y)) +
           ay * ((1 - ax) * sample(x, y + 1) + ax * sample(x + 1, y + 1));
}

QImage earthImage() { return QImage("/usr/share/xplanet/images/earth.jpg"); }

QImage imageOverSector(const QImage& world, const mGeoSector& s) {
    const double px = world.width() / 360.0, py = world.height() / 180.0;
    const double lon0 = std::min(s.lonFrom, s.lonTo), lon1 = std::max(s.lonFrom, s.lonTo);
    const double lat0 = std::min(s.latFrom, s.latTo), lat1 = std::max(s.latFrom, s.latTo);
    const QRect r(int(std::lround((lon0 + 180) * px)), int(std::lround((90 - lat1) * py)),
                  int(std::lround((lon1 - lon0) * px)), int(std::lround((lat1 - lat0) * py)));
    // The map has north on top; the vertical mirror puts the southern row first.
    return world.copy(r).convertToFormat(QImage::Format_RGBA8888).mirrored(false, true);
}
