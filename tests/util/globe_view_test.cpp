/*
 * Checks the conversions between geographic, spherical and Cartesian positions, then the
 * scale-and-offset transforms and zoom steps used for views. Cartesian lengths are in units of a
 * 6371110 sphere radius, while distances passed with longitude and latitude are absolute. Forward
 * results are compared with hand-worked values, and inverse functions are then fed those results
 * to get the input back. The zoom functions change scale and offset in place, so consecutive calls
 * in a test build on each other unless the values are reset.
 */
#include "util/mGlobe.h"
#include "util/mViewTransform.h"

#include <gtest/gtest.h>

#include <cmath>

// The rows fix the axes: longitude 0 on the equator is +z, longitude 90 is +x and the north pole
// is +y. Longitudes 270 and -90 give the same point.
TEST(GlobeCoordinates, GeographicToCartesianAxes) {
    struct Case {
        float lon, lat, x, y, z;
    } cases[] = {{0, 0, 0, 0, 1},    {90, 0, 1, 0, 0},   {0, 90, 0, 1, 0},  {-90, 0, -1, 0, 0},
                 {270, 0, -1, 0, 0}, {180, 0, 0, 0, -1}, {0, -90, 0, -1, 0}};
    for (const Case& c : cases) {
        float x, y, z;
        float r = geographic2cardisian(6371110.0f, c.lon, c.lat, &x, &y, &z);
        EXPECT_NEAR(c.x, x, 1e-6) << c.lon << "," << c.lat;
        EXPECT_NEAR(c.y, y, 1e-6);
        EXPECT_NEAR(c.z, z, 1e-6);
        // The return value is the z component, not the length of the vector.
        EXPECT_EQ(z, r);
    }
    float x, y, z;
    geographic2cardisian(2 * 6371110.0f, 45, 0, &x, &y, &z);
    // Twice the radius at 45 degrees gives 2 * sin(45) = 1.414 along x.
    EXPECT_NEAR(std::sqrt(2.0), x, 1e-5);
}

TEST(GlobeCoordinates, CartesianToGeographicAndBack) {
    float d, lon, lat;
    cardisian2geographic(-1, 0, 0, &d, &lon, &lat);
    EXPECT_NEAR(6371110.0, d, 1);
    EXPECT_NEAR(-90, lon, 1e-4);
    EXPECT_NEAR(0, lat, 1e-4);
    cardisian2geographic(0, 0, -1, &d, &lon, &lat);
    EXPECT_NEAR(180, lon, 1e-4);
    cardisian2geographic(0, 0, 0, &d, &lon, &lat);  // the centre: defined, not NaN
    EXPECT_EQ(0, d);
    EXPECT_FALSE(std::isnan(lon) || std::isnan(lat));

    // The samples stay off the poles, where longitude is undefined, and off 180 degrees, where
    // rounding could flip the sign. Single precision explains the tolerances: near 7000000
    // neighbouring floats are already 0.5 apart.
    for (float lonIn : {-179.5f, -60.0f, 0.0f, 33.3f, 179.0f})
        for (float latIn : {-89.0f, -45.0f, 0.0f, 12.5f, 88.0f}) {
            float x, y, z;
            geographic2cardisian(7000000.0f, lonIn, latIn, &x, &y, &z);
            cardisian2geographic(x, y, z, &d, &lon, &lat);
            EXPECT_NEAR(lonIn, lon, 2e-3);
            EXPECT_NEAR(latIn, lat, 2e-3);
            EXPECT_NEAR(7000000.0, d, 5);
        }
}

TEST(GlobeCoordinates, SphericalAnglesAndHelpers) {
    float x, y, z, r, theta, phi;
    spherical2cardisian(2, 90, 90, &x, &y, &z);
    EXPECT_NEAR(2, x, 1e-5);
    EXPECT_NEAR(0, y, 1e-5);
    ASSERT_EQ(0, cardisian2spherical(-1, 0, 0, &r, &theta, &phi));
    EXPECT_NEAR(1, r, 1e-6);
    EXPECT_NEAR(90, theta, 1e-4);
    // The same point has longitude -90 in the geographic form; phi runs from 0 to 360 instead.
    EXPECT_NEAR(270, phi, 1e-4);
    // Markers for the next call: a vector of length 0.0001 is too short to have a direction, so it
    // returns -1 and leaves the angles alone.
    theta = phi = 123;
    EXPECT_EQ(-1, cardisian2spherical(1e-4f, 0, 0, &r, &theta, &phi));
    EXPECT_EQ(123, theta);

    EXPECT_EQ(270, lon2azimuth(-90));
    EXPECT_EQ(90, lon2azimuth(90));
    EXPECT_EQ(-90, azimuth2lon(270));
    EXPECT_EQ(180, azimuth2lon(180));
    EXPECT_EQ(60, lat2zenith(30));
    EXPECT_EQ(-30, zenith2lat(120));
    // Measured from the sphere's centre, so 6371110 maps to 1.
    EXPECT_FLOAT_EQ(1.0f, alt2radius(6371110));
    EXPECT_FLOAT_EQ(6371110.0f, radius2alt(1));
}

TEST(ViewTransform, TwoDAndThreeDPairsInvertEachOther) {
    float gx, gy, ix, iy;
    convert_coordinate_im2gl(3, -4, &gx, &gy, 10, 20, 2.5f);
    // Scale first, then offset: 3 * 2.5 + 10 = 17.5 and -4 * 2.5 + 20 = 10.
    EXPECT_FLOAT_EQ(17.5f, gx);
    EXPECT_FLOAT_EQ(10.0f, gy);
    convert_coordinate_gl2im(gx, gy, &ix, &iy, 10, 20, 2.5f);
    EXPECT_FLOAT_EQ(3, ix);
    EXPECT_FLOAT_EQ(-4, iy);

    const float t[3] = {1, 2, 3};
    // Quaternions are stored as x, y, z, w, so the last element 1 means no rotation.
    const float unit[4] = {0, 0, 0, 1};
    const float half = std::sqrt(0.5f);
    const float turnZ[4] = {0, 0, half, half};  // 90 degrees about z
    float x, y, z, bx, by, bz;
    // Without rotation the point is scaled and then shifted: 1 * 2 + 1 = 3 in x, and the zeros
    // become 2 and 3.
    convert_3dcoordinate_im2gl(1, 0, 0, &x, &y, &z, unit, 2, t);
    EXPECT_FLOAT_EQ(3, x);
    EXPECT_FLOAT_EQ(2, y);
    EXPECT_FLOAT_EQ(3, z);
    convert_3dcoordinate_im2gl(1, 0, 0, &x, &y, &z, turnZ, 1, t);
    EXPECT_NEAR(1, x, 1e-6);  // R^T sends +x to -y
    EXPECT_NEAR(1, y, 1e-6);
    // A scale other than 1 together with a rotation and a shift shows that the inverse undoes the
    // three steps in the right order.
    for (const float* q : {unit, turnZ}) {
        convert_3dcoordinate_im2gl(0.3f, -0.7f, 0.2f, &x, &y, &z, q, 1.7f, t);
        convert_3dcoordinate_gl2im(x, y, z, &bx, &by, &bz, q, 1.7f, t);
        EXPECT_NEAR(0.3f, bx, 1e-5);
        EXPECT_NEAR(-0.7f, by, 1e-5);
        EXPECT_NEAR(0.2f, bz, 1e-5);
    }
}

// The two families move the offset differently for the same step: glzoomin by 1 - f, zoomin by 1 -
// 1/f. For factor 2 and point 10 that is -10 against 5.
TEST(ViewZoom, StepsTowardThePointWithinLimits) {
    float s = 1, ox = 0, oy = 0;
    glzoomin(2, 10, 20, &s, &ox, &oy);
    EXPECT_FLOAT_EQ(2, s);
    EXPECT_FLOAT_EQ(-10, ox);  // o + (p - o)(1 - f)
    EXPECT_FLOAT_EQ(-20, oy);
    s = 1, ox = 0, oy = 0;
    zoomin(2, 10, 20, &s, &ox, &oy);
    EXPECT_FLOAT_EQ(5, ox);  // o + (p - o)(1 - 1/f)
    zoomout(2, 10, 20, &s, &ox, &oy);
    EXPECT_FLOAT_EQ(1, s);
    EXPECT_FLOAT_EQ(0, ox);  // zooming back out undoes the step

    // All the zoom functions in the table share this signature, so one loop can drive them.
    struct Refused {
        void (*zoom)(float, float, float, float*, float*, float*);
        float scale, factor;
    };
    // Steps that must be refused. The first would take 60000 to 120000 and the second 0.04 to
    // 0.02. A factor of 0.5 reverses the direction, so zooming in from 0.05 would shrink to 0.025.
    Refused refused[] = {{zoomin, 60000, 2},  {glzoomout, 0.04f, 2},   {zoomout, 0.01f, 0.5f},
                         {zoomout, 0.01f, 2}, {glzoomin, 0.05f, 0.5f}, {zoomout, 200000, 2}};
    for (const Refused& r : refused) {
        float scale = r.scale, a = 1, b = 1;
        r.zoom(r.factor, 5, 5, &scale, &a, &b);
        EXPECT_EQ(r.scale, scale);
        // The offset must stay with the scale: moving it alone would shift the view without
        // zooming.
        EXPECT_EQ(1, a);
    }

    float s3 = 1, off[3] = {0, 0, 0};
    gl3dzoomin(2, 1, 2, 3, &s3, off);
    EXPECT_FLOAT_EQ(2, s3);
    EXPECT_FLOAT_EQ(-3, off[2]);
    // Undoes the step: for z, -3 + (3 + 3) * (1 - 1/2) = 0.
    gl3dzoomout(2, 1, 2, 3, &s3, off);
    EXPECT_FLOAT_EQ(1, s3);
    // Halving this would give 0.025, so the step is refused as in the plane version.
    s3 = 0.05f;
    gl3dzoomout(2, 1, 2, 3, &s3, off);
    EXPECT_FLOAT_EQ(0.05f, s3);
}
