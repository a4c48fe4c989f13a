// The view-dependent overlays of the base map: scale bar, map scale, city
// labels, graticule numbers and the labels where the graticule meets the frame.
#include <cmath>
#include <cstdio>

#include "graphics/layoutManager.h"
#include "map/core/mMapCities.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"
#include "map/mMapScaleBar.h"
#include "mgral/mgral.h"
#include "util/mGeometry.h"
#include "util/mGlobe.h"
#include "util/mSphereDistance.h"

namespace {

const double kPi = 3.14159265358979323846;

bool flat() { return mGraphicComponent::dimension == GRAPHICS_2D_PLANE; }
bool globe() { return mGraphicComponent::dimension == GRAPHICS_3D_SPHERE; }

// A meridian's longitude brought into -180..180 for its label.
int normalised_longitude(int lon) {
  lon %= 360;
  if (lon > 180) lon -= 360;
  if (lon < -180) lon += 360;
  return lon;
}

// "%dE", "%dW" or "%d" of a meridian; "%dN", "%dS" or "%d" of a parallel.
void tick_label(float value, bool meridian, char* out, int size) {
  int v = meridian ? normalised_longitude(int(value)) : int(value);
  if (v >= 1)
    std::snprintf(out, size, "%d%c", v, meridian ? 'E' : 'N');
  else if (v < 0)
    std::snprintf(out, size, "%d%c", -v, meridian ? 'W' : 'S');
  else
    std::snprintf(out, size, "%d", v);
}

// Degrees from the image's x axis (y down) to the parallel through lon, lat, turned by half a
// turn where needed so that a label along it reads left to right.
float parallel_angle(int handle, float lon, float lat) {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (project_world2image(handle, x0, y0, 1, lon - 0.5f, lat) != 0 ||
      project_world2image(handle, x1, y1, 1, lon + 0.5f, lat) != 0)
    return 0;
  if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1))) return 0;
  if (x0 == x1 && y0 == y1) return 0;
  float a = float(std::atan2(double(y1 - y0), double(x1 - x0)) * 180 / kPi);
  if (a > 90) a -= 180;
  if (a <= -90) a += 180;
  return a;
}

}  // namespace

tagLayoutRect mGraphicMap::frame() const {
  if (layout) return layout->GetActualCanvasRect();
  int vp[4] = {0, 0, 0, 0};
  mgral::getViewport(vp);
  return {vp[0], vp[1], vp[2], vp[3]};
}

bool mGraphicMap::device_to_world(int x, int y, float* lon, float* lat) const {
  float ix = 0, iy = 0, iz = 0;
  if (flat()) {
    if (mGraphicComponent::convertCoordDev2Image(x, y, &ix, &iy, nullptr, PICKINGRAY_SCENE_OBJECT,
                                                 0) != 0)
      return false;
    return project_image2world(hMP, *lon, *lat, 1, ix, iy) == 0;
  }
  if (!list_ocean || mGraphicComponent::convertCoordDev2Image(x, y, &ix, &iy, &iz,
                                                              PICKINGRAY_SCENE_OBJECT,
                                                              list_ocean) != 0)
    return false;
  if (!globe()) return project_image2world(hMP3d, *lon, *lat, 1, ix, -iy) == 0;
  float radius = 0;
  cardisian2geographic(ix, iy, iz, &radius, lon, lat);
  return true;
}

void mGraphicMap::draw_scale(bool show) {
  tagLayoutRect f = frame();
  int cx = f.x + f.width / 2, cy = f.y + f.height / 2;
  float lon1 = 0, lat1 = 0, lon2 = 0, lat2 = 0;
  if (!device_to_world(cx, cy, &lon1, &lat1) || !device_to_world(cx + 120, cy, &lon2, &lat2))
    return;
  int n = 0;
  float length = scale_bar_length_of(sphere_dist(lon1, lat1, lon2, lat2), &n);
  scale_bar_length = length;
  if (!show || length <= 0) return;

  wchar_t label[16];
  scale_bar_label(length, n, label, 16);
  double c = std::cos(lat1 * kPi / 180.0);
  if (c < 1e-6) return;
  float lon3 = float(lon1 + length / c / 111321.4);
  int pixels = int(std::sqrt(double(mGraphicComponent::computeDeviceDistanceSqr(lon1, lat1, lon3,
                                                                               lat1))) + 0.5);
  int right = f.x + f.width - 60, left = right - pixels;
  int top = f.y + f.height - 66;
  // Above the inset, which only the flat chart draws.
  if (param.ShowChinaSouthSea && flat()) {
    if (inset_map.drawn_lines.empty()) init_southsea();
    top -= inset_height;
  }
  int bottom = top + 6;
  int corners[4][2] = {{left, top}, {left, bottom}, {right, bottom}, {right, top}};
  tag_mpoint pts[4];
  for (int k = 0; k < 4; ++k)
    mGraphicComponent::convertCoordDev2Image(corners[k][0], corners[k][1], &pts[k].x, &pts[k].y,
                                             &pts[k].z, PICKINGRAY_NEAR_PLANE, 0);

  const tagMapColor& col = *GetCurrentMapColor();
  set_color(col.LandFill);
  mgral::drawGeometricObject(7, pts, 4);
  set_color(col.LandBorder);
  mgral::setLineWidth(1);
  mgral::drawGeometricObject(2, pts, 4);

  // Grey on the globe; on the flat and box charts black, white over the
  // Operation theme's dark sea (as the inset's border).
  if (globe())
    mgral::foregroundColor3f(0.5f, 0.5f, 0.5f);
  else if (mGraphicComponent::theme == GRAPHICS_THEME_OPERATION)
    mgral::foregroundColor3f(1, 1, 1);
  else
    mgral::foregroundColor3f(0, 0, 0);
  if (flat()) {
    if (mgral::_render_toolkit == 2)
      mGraphicComponent::drawString(label, pts[0].x, pts[0].y, 0, -2.0f, 0, 0.6f);
    else
      mGraphicComponent::drawString(label, pts[0].x, pts[0].y, 0, -0.5f, 0, 0.8f);
  } else {
    mgral::drawString3ti(label, pts[0].x, pts[0].y, pts[0].z, 0, 0.01f, 0, 0, 0, 0, 0.025f,
                         mGraphicComponent::scale);
  }
}

float mGraphicMap::CalculateMapScale(int dpi, int width, int height) const {
  float lon1 = 0, lat1 = 0, lon2 = 0, lat2 = 0;
  int cx = width / 2, cy = height / 2;
  if (!device_to_world(cx, cy, &lon1, &lat1) ||
      !device_to_world(cx + int(dpi * 0.3937 + 0.5), cy, &lon2, &lat2))
    return 0;
  return float(sphere_dist(lon1, lat1, lon2, lat2) * 100.0);
}

const std::vector<int>& mGraphicMap::shown_cities() {
  int country = param.DrawInProvince ? param.ShowCountry : -1;
  int province = param.DrawInProvince ? param.ShowProvince : 0;
  if (city_rows_valid && country == city_rows_country && province == city_rows_province)
    return city_rows;
  city_rows.clear();
  // The chosen province's outlines (longitude/latitude) for a province filter.
  std::vector<std::vector<double>> xs, ys;
  if (country > 0 && province > 0) {
    for (const auto& l : country_map.raw_lines) {
      if (l.kind != MAPLINE_PROVINCE || l.region != province || l.points.size() < 3) continue;
      xs.emplace_back();
      ys.emplace_back();
      for (const auto& p : l.points) {
        xs.back().push_back(p.x);
        ys.back().push_back(p.y);
      }
    }
  }
  for (int i = 0; i < MAP_CITY_COUNT; ++i) {
    const tagMapCity& c = mMapCities[i];
    if (country >= 0 && c.country != country) continue;
    if (!xs.empty()) {
      bool inside = false;
      for (size_t k = 0; k < xs.size() && !inside; ++k)
        inside = pnpoly(int(xs[k].size()), xs[k].data(), ys[k].data(), c.lon, c.lat) != 0;
      if (!inside) continue;
    }
    city_rows.push_back(i);
  }
  city_rows_country = country;
  city_rows_province = province;
  city_rows_valid = true;
  return city_rows;
}

void mGraphicMap::draw_cities() {
  unsigned int colour = GetCurrentMapColor()->City;
  bool wide = mGraphicComponent::use_chinese_charset;
  for (int i : shown_cities()) {
    const tagMapCity& c = mMapCities[i];
    float x = 0, y = 0, z = 0;
    set_color(colour);  // the city marks leave colours of their own
    if (flat()) {
      if (project_world2image(hMP, x, y, 1, c.lon, c.lat) != 0) continue;
      if (wide)
        mGraphicComponent::drawString(c.wname, x, y, 0.5f, -0.5f, 0, 1.0f);
      else
        mGraphicComponent::drawString(c.name, x, y, 0.5f, -0.5f, 0, 1.0f);
      mGraphicComponent::drawCity(c.kind, x, y);
    } else if (!globe()) {
      if (project_world2image(hMP3d, x, y, 1, c.lon, c.lat) != 0) continue;
      if (wide)
        mGraphicComponent::drawString3dcube(c.wname, x, -y, 0.01f, 0.5f, 0, 0, 0, 0, 0, 1.0f);
      else
        mGraphicComponent::drawString3dcube(c.name, x, -y, 0.01f, 0.5f, 0, 0, 0, 0, 0, 1.0f);
      mGraphicComponent::drawCity3dcube(c.kind, x, -y, 0.01f);
    } else {
      geographic2cardisian(1.01f * mGraphicComponent::sphere_radius, c.lon, c.lat, &x, &y, &z);
      float size = mgral::_render_toolkit == 2 ? 0.5f : 1.0f;
      if (wide)
        mGraphicComponent::drawString3dsphere(c.wname, x, y, z, 0, 0, 0, x, y, z, size);
      else
        mGraphicComponent::drawString3dsphere(c.name, x, y, z, 0, 0, 0, x, y, z, size);
      mGraphicComponent::drawCity3dsphere(c.kind, x, y, z);
    }
  }
}

// Each number lies along its parallel and reads upright; in the box it is drawn smaller, as the
// box's text grows with its tilt.
void mGraphicMap::draw_lonlat_label(const char* text, float lon, float lat, bool meridian) {
  float x = 0, y = 0, z = 0;
  if (flat()) {
    if (project_world2image(hMP, x, y, 1, lon, lat) != 0) return;
    mGraphicComponent::drawString(text, x, y, meridian ? 1.0f : -1.0f, -1.0f,
                                  parallel_angle(hMP, lon, lat), 1.0f);
  } else if (!globe()) {
    if (project_world2image(hMP3d, x, y, 1, lon, lat) != 0) return;
    // The box's y runs up: the turn is the other way round.
    mGraphicComponent::drawString3dcube(text, x, -y, 0.01f, 0, 0, 0, 0, 0,
                                        -parallel_angle(hMP3d, lon, lat), 0.45f);
  } else {
    geographic2cardisian(1.01f * mGraphicComponent::sphere_radius, lon, lat, &x, &y, &z);
    mGraphicComponent::drawString3dsphere(text, x, y, z, 0, 0, 0, x, y, z, 0.75f);
  }
}

void mGraphicMap::draw_lonlat_number() {
  int savedFont = mgral::getFont();
  mgral::setFont(2);
  float sm = seam();
  int s = int(sm * 0.1f + (sm < 0 ? -0.5f : 0.5f)) * 10;
  int first = s <= 0 ? s : s - 360, last = s <= 0 ? s + 360 : s;
  char text[16];
  for (int L = first; L <= last; L += 10) {
    std::snprintf(text, sizeof text, "%d", normalised_longitude(L));
    for (int lat : {0, 60, -60}) draw_lonlat_label(text, float(L), float(lat), true);
  }
  for (int lat = -80; lat <= 80; lat += 10) {
    std::snprintf(text, sizeof text, "%d", lat);
    for (int lon : {0, 60, 120, 180, 240, 300}) draw_lonlat_label(text, float(lon), float(lat), false);
  }
  mgral::setFont(savedFont);
}

void mGraphicMap::DrawLonLatTicks(float left, float top, float right, float bottom) {
  if (!flat() || !param.ShowLonLatGrid) return;
  float bl[2], br[2], tl[2];
  mGraphicComponent::convertCoordDev2Image(int(left), int(bottom), &bl[0], &bl[1], nullptr,
                                           PICKINGRAY_SCENE_OBJECT, 0);
  mGraphicComponent::convertCoordDev2Image(int(right), int(bottom), &br[0], &br[1], nullptr,
                                           PICKINGRAY_SCENE_OBJECT, 0);
  mGraphicComponent::convertCoordDev2Image(int(left), int(top), &tl[0], &tl[1], nullptr,
                                           PICKINGRAY_SCENE_OBJECT, 0);
  mgral::foregroundColor3f(0, 0, 0);
  char text[16];
  for (const auto& line : world_map.grid_lines) {
    bool meridian = line.kind == MAPLINE_MERIDIAN;
    if (!meridian && line.kind != MAPLINE_PARALLEL) continue;
    // Bottom edge for meridians, left edge for parallels.
    const float* a = meridian ? bl : tl;
    const float* b = meridian ? br : bl;
    for (size_t i = 0; i + 1 < line.points.size(); ++i) {
      const tag_mappoint& p = line.points[i];
      const tag_mappoint& q = line.points[i + 1];
      double x = 0, y = 0;
      if (!lineseg_intersect(p.x, p.y, q.x, q.y, a[0], a[1], b[0], b[1], &x, &y)) continue;
      tick_label(line.value, meridian, text, sizeof text);
      if (meridian)
        mGraphicComponent::drawString(text, float(x), float(y), -0.5f, 1.0f, 0, 1.0f);
      else
        mGraphicComponent::drawString(text, float(x), float(y), -1.0f, 0.5f, 0, 1.0f);
      break;
    }
  }
}
