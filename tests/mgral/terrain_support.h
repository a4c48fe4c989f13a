#ifndef TESTS_MGRAL_TERRAIN_SUPPORT_H
#define TESTS_MGRAL_TERRAIN_SUPPORT_H

#include <functional>
#include <string>
#include <vector>

#include <QImage>

#include "util/mGeoSector.h"
#include "util/tag_mpoint.h"

// Tiles of 256 x 256 points over a sector, row 0 along its southern edge.
// Height in metres from a function of longitude and latitude.
typedef std::function<float(float lon, float lat)> HeightField;
// On a longitude-latitude plane: x = longitude, y = latitude, z = height * scale.
std::vector<tag_mpoint> planeTile(const mGeoSector& s, const HeightField& h, float scale);
// On the unit globe, heights times the exaggeration.
std::vector<tag_mpoint> globeTile(const mGeoSector& s, const HeightField& h, float exaggeration);

// Debian's marble-qt-data global 16' land elevation (metres, 0 over sea),
// bilinear; and xplanet-images' Earth image. Null images when missing.
class MarbleElevation {
  public:
    MarbleElevation();
    bool ok() const { return !m_west.isNull() && !m_east.isNull(); }
    float operator()(float lon, float lat) const;
    static std::string directory();

  private:
    float sample(int x, int y) const;  // x 0..1349 from 180 W, y 0..674 from 90 N
    QImage m_west, m_east;
};
QImage earthImage();
// The part of an equirectangular world image over a sector, rows from the
// south (as the terrain renderer's images run), RGBA.
QImage imageOverSector(const QImage& world, const mGeoSector& s);

#endif
