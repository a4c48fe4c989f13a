#ifndef GRAPHICS_MGRAPHICCOMPONENT_H
#define GRAPHICS_MGRAPHICCOMPONENT_H

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/PICKINGRAY_OBJECT.h"
#include "graphics/tagGraphicsTheme.h"
#include "mgral/GRAPHICS_DIMENSION.h"
#include "util/PolygonTessTriangle.h"
#include "util/tag_mpoint.h"

class layoutManager;

// One drawable thing: a base map, a layer, a chart element, a colour bar.
// The statics hold the drawing state every component reads while drawing.
class mGraphicComponent {
  public:
    mGraphicComponent();                                // id 0: only elements and layers take ids
    mGraphicComponent(const mGraphicComponent& other);  // same id, not highlighted
    mGraphicComponent& operator=(const mGraphicComponent& other);  // keeps the highlight
    virtual ~mGraphicComponent();

    virtual mGraphicComponent* Clone() const;  // null: not copyable by the editor
    virtual void Draw() = 0;
    virtual void DrawAlwaysOn();  // overlay pass after all layers (labels, colour bars)
    // In the box and on the globe, before the frame's layers are drawn: places the labels of
    // lines (isolines of grids, isobars of charts) and draws their texts while the toolkit
    // measures them,
    // so that lines and barbs can break under every label; nothing by default.
    virtual void MeasureLabels();
    virtual void OnProjChange() = 0;
    virtual void OnDimensionChanged();
    virtual void GenBatchList();
    virtual void Add(mGraphicComponent* child);
    virtual void Add(std::uint64_t id, mGraphicComponent* child);
    virtual void Remove(mGraphicComponent* child);
    virtual std::uint64_t Remove(std::uint64_t id);  // the id when removed, else 0
    virtual unsigned int color() const;              // packed 0xAARRGGBB; 0 when none
    virtual std::string name() const;
    virtual std::string filename() const;
    virtual void SetLayout(layoutManager* layout);
    virtual bool PointOnObject(float x, float y, float tolerance) const;
    virtual void OffsetPosition(float dx, float dy, float dz);
    virtual void set_highlight_status(bool on);
    virtual unsigned int getHitTestObject() const;

    std::uint64_t id;
    bool highlight_status;
    layoutManager* layout;  // not owned

    static std::uint64_t current_id;  // next id to hand out
    static GRAPHICS_DIMENSION dimension;
    static tagGraphicsTheme theme;
    static unsigned int highlight_color;
    static float scale;  // image units to view units
    static float offsetx, offsety, offsetz;
    static float quaterion[4];   // rotation of the 3D view (x, y, z, w)
    static float sphere_radius;  // metres
    static bool apply_dynamic_content;
    static bool update_content;
    static bool use_chinese_charset;
    static unsigned int hit_test_obj;  // batch list picked against in 3D

    // Texts: flat view sizes are reduced to six tenths.
    static void drawString(const char* text, float x, float y, float charOffset, float lineOffset,
                           float angle, float size);
    static void drawString(const wchar_t* text, float x, float y, float charOffset,
                           float lineOffset, float angle, float size);
    static void drawString3dcube(const char* text, float a1, float a2, float a3, float a4, float a5,
                                 float a6, float a7, float a8, float a9, float a10);
    static void drawString3dcube(const wchar_t* text, float a1, float a2, float a3, float a4,
                                 float a5, float a6, float a7, float a8, float a9, float a10);
    // (a7, a8, a9) is the globe point that orients the text.
    static void drawString3dsphere(const char* text, float a1, float a2, float a3, float a4,
                                   float a5, float a6, float a7, float a8, float a9, float a10);
    static void drawString3dsphere(const wchar_t* text, float a1, float a2, float a3, float a4,
                                   float a5, float a6, float a7, float a8, float a9, float a10);

    static void drawStation(float x, float y, float dx, float dy);
    static void drawStation3dcube(float a1, float a2, float a3, float a4, float a5, float a6);
    static void drawStation3dsphere(float a1, float a2, float a3, float a4, float a5, float a6);

    // Barbs by speed (m/s) or wind symbols by drawing tool code; direction in degrees.
    static void drawWind(float speed, float direction, float x, float y, float size);
    static void drawWind(int code, float direction, float x, float y, float size);
    static void drawWind3dcube(float speed, float direction, float x, float y, float z, float size);
    static void drawWind3dcube(int code, float direction, float x, float y, float z, float size);
    static void drawWind3dsphere(float speed, float direction, float x, float y, float z,
                                 float size);
    static void drawWind3dsphere(int code, float direction, float x, float y, float z, float size);

    static void drawWeatherSymbol(int code, float x, float y, float dx, float dy, int index);
    static void drawWeatherSymbol3dcube(int code, float a1, float a2, float a3, float a4, float a5,
                                        float a6, int index);
    static void drawWeatherSymbol3dsphere(int code, float a1, float a2, float a3, float a4,
                                          float a5, float a6, int index);

    static void drawShape(int code, float x, float y, float angle, float size);
    static void drawShape3dcube(int code, float x, float y, float z, float angle, float size);
    static void drawShape3dsphere(int code, float x, float y, float z, float angle, float size);

    static void drawCity(int level, float x, float y);
    static void drawCity3dcube(int level, float x, float y, float z);
    static void drawCity3dsphere(int level, float x, float y, float z);

    static void drawVectorArrow(float length, float direction, float x, float y);
    static void drawVectorArrow3d(float length, float direction, float x, float y, float z);

    // Degrees by which local north is turned on the projected plane; 0 on the globe.
    static float compute_wind_delta(float lon, float lat);

    // Device pixel to scene coordinates; 0 done, -1 nothing hit. iz may be null.
    static int convertCoordDev2Image(int x, int y, float* ix, float* iy, float* iz,
                                     PICKINGRAY_OBJECT kind, unsigned int object);
    static void convertCoordImage2Dev(float x, float y, float z, int* dx, int* dy);
    static int computeDeviceDistanceSqr(float lon1, float lat1, float lon2,
                                        float lat2);  // pixels squared
    // Degrees that `pixels` device pixels span at (lon, lat), measured to whichever side still
    // meets the map; 0 when none does.
    static float computeWorldDistance(float lon, float lat, int pixels);
    // Visible longitude and latitude range; 0 when all four edges were found, else -1.
    static int getGeographicRange(layoutManager* layout, float* lonMin, float* lonMax, float* latA,
                                  float* latB, float* lonCentre, float* latCentre);
    // range = {lon_min, lon_max, lat_min, lat_max}; lon_min >= lon_max crosses the date line.
    static bool posInGeoRange(const float* range, float lon, float lat);

    static bool triangulatePolygon(tag_mpoint* points, int count,
                                   std::vector<tagTriangleNode>& nodes,
                                   std::vector<tagTriangleElement>& triangles);
    // Enlarges an image by an integer factor with bilinear interpolation.
    static bool DoGouraudShading(unsigned char** pixels, int* width, int* height, int channels,
                                 int factor);

  protected:
    void take_new_id();  // id = current_id++
};

#endif
