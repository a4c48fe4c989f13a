/*
 * Checks the projection functions against PROJ's own command and then tests the pool that hands
 * out projection handles. Points go to `proj` through a temporary file, and its answers are
 * compared with those of a handle from GetMP. Handles are counted slots in one shared pool, so a
 * test must release what it takes, and the fixture fails one that does not. The chart's handles
 * hMP and hMP3d are globals, so tests that renew them release both and set them back to -1. The
 * last groups cover projection codes and the settings record.
 */
#include "map/core/mMapProjection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "map/core/micapsproj_param.h"

namespace {

// Also carries projected results: after a forward run `lon` is the distance east and `lat` the
// distance north, in kilometres.
struct LonLat {
    double lon, lat;
};

// Runs PROJ's `proj` command on the points; "*" results come back as NaN.
std::vector<LonLat> run_proj(const std::string& definition, const std::vector<LonLat>& points,
                             bool inverse) {
    // mkstemp replaces the X's with a unique name, so test runs side by side do not share an input
    // file.
    char input[] = "/tmp/talvix_proj_in_XXXXXX";
    int fd = mkstemp(input);
    EXPECT_GE(fd, 0);
    FILE* f = fdopen(fd, "w");
    for (const LonLat& p : points) std::fprintf(f, "%.9f %.9f\n", p.lon, p.lat);
    // Closing flushes the points to disk before the command reads them, and also closes fd, which
    // the stream took over.
    std::fclose(f);
    // Six decimals of a kilometre are a millimetre, and nine decimals of a degree are finer still,
    // so printing adds no error that the tolerances below would notice.
    std::string command =
        std::string("proj ") + (inverse ? "-I -f %.9f " : "-f %.6f ") + definition + " " + input;
    FILE* pipe = popen(command.c_str(), "r");
    std::vector<LonLat> result;
    char line[256];
    while (pipe && std::fgets(line, sizeof line, pipe)) {
        char a[64], b[64];
        // Lines without two fields are dropped. If the command cannot run, the result is empty,
        // which is why callers compare its size with the number of points before they index it.
        if (std::sscanf(line, "%63s %63s", a, b) != 2) continue;
        double nan = std::nan("");
        result.push_back({a[0] == '*' ? nan : std::atof(a), b[0] == '*' ? nan : std::atof(b)});
    }
    if (pipe) pclose(pipe);
    std::remove(input);
    return result;
}

// The value a float holds (kept out of the optimiser's reach).
double as_float(double v) {
    // Storing to a volatile float forces the rounding, so `proj` is given exactly the number that
    // the tested function later receives as a float.
    volatile float f = float(v);
    return f;
}

struct ProjectionCase {
    int type;
    float lon, lat;
};

// Twenty points spread over the globe around the centre.
std::vector<LonLat> sample_points(const ProjectionCase& c) {
    // The steps 3 and 5 share no factor with the table lengths 7 and 8, so the pairs repeat only
    // after 56 points and the 20 taken differ. Point 1, for example, uses offset 0 and latitude
    // 45. Longitudes are not wrapped: centre 110 with offset 170 gives 280.
    std::vector<LonLat> points;
    const double lats[] = {-75, -50, -20, 0, 25, 45, 60, 80};
    const double dlons[] = {-150, -60, -10, 0, 20, 70, 170};
    for (int i = 0; i < 20; ++i) points.push_back({c.lon + dlons[(i * 3) % 7], lats[(i * 5) % 8]});
    return points;
}

class ProjectionPool : public ::testing::Test {
  protected:
    // Runs even when an ASSERT ended the test early, so a leak is reported where it happened and
    // not as a wrong count in a later test.
    void TearDown() override { EXPECT_EQ(GetMPCount(), 0) << "a test left handles in the pool"; }
};

const ProjectionCase kCases[] = {{1, 110, 30}, {2, 110, 30}, {3, 110, 70}, {4, -60, -70},
                                 {5, 0, 20},   {6, -75, 10}, {7, 110, 30}, {8, 10, 40}};

TEST_F(ProjectionPool, ForwardAndInverseAgreeWithProjCommand) {
    for (const ProjectionCase& c : kCases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        char definition[256];
        projection_definition(c.type, c.lon, c.lat, definition, sizeof definition);
        // The image origin is (400, 300) at half a pixel per kilometre, so a point 100 km east and
        // 100 km north of the projection's origin lands on (450, 250): image y grows downwards.
        int h = GetMP(c.type, 400, 300, c.lon, c.lat, 0.5f);
        ASSERT_GE(h, 0);
        std::vector<LonLat> points = sample_points(c);
        std::vector<LonLat> expected = run_proj(definition, points, false);
        ASSERT_EQ(expected.size(), points.size());
        int projected = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            // The -1 values show whether a refused call left its outputs alone.
            float x = -1, y = -1, ix = -1, iy = -1;
            // Flag 0 asks for kilometres and flag 1 for image coordinates.
            int rc = project_world2image(h, x, y, 0, float(points[i].lon), float(points[i].lat));
            int rci = project_world2image(h, ix, iy, 1, float(points[i].lon), float(points[i].lat));
            // Mercator's poles lie far out: keep to where a float holds a metre.
            bool refused = std::isnan(expected[i].lon) || std::fabs(expected[i].lat) > 32000;
            if (std::isnan(expected[i].lon)) {
                EXPECT_EQ(rc, 1) << points[i].lon << " " << points[i].lat;
                EXPECT_EQ(x, -1);
                continue;
            }
            // Between 16384 and 32768 a float steps by about 0.002, so its rounding error stays
            // just under the 0.001 tolerance; further out it would not.
            if (refused) continue;
            ASSERT_EQ(rc, 0) << points[i].lon << " " << points[i].lat;
            ASSERT_EQ(rci, 0);
            EXPECT_NEAR(x, expected[i].lon, 0.001);
            EXPECT_NEAR(y, expected[i].lat, 0.001);
            EXPECT_NEAR(ix, 400 + expected[i].lon * 0.5, 0.001);
            EXPECT_NEAR(iy, 300 - expected[i].lat * 0.5, 0.001);
            ++projected;
        }
        // Without this, a projection that refused or skipped nearly every point would pass with
        // almost nothing compared.
        EXPECT_GE(projected, 10);

        // The inverse, from the kilometres PROJ gave held as floats, compared on the
        // ground in metres.
        std::vector<LonLat> km;
        // Skipped points make this list shorter than `points`, so from here on the index belongs
        // to `km` and `back` only.
        for (const LonLat& e : expected)
            if (!std::isnan(e.lon) && std::fabs(e.lat) < 32000)
                km.push_back({as_float(e.lon), as_float(e.lat)});
        std::vector<LonLat> back = run_proj(definition, km, true);
        ASSERT_EQ(back.size(), km.size());
        for (size_t i = 0; i < km.size(); ++i) {
            float lon = 999, lat = 999;
            int rc = project_image2world(h, lon, lat, 0, float(km[i].lon), float(km[i].lat));
            if (std::isnan(back[i].lon)) {
                EXPECT_EQ(rc, 1);
                continue;
            }
            ASSERT_EQ(rc, 0) << km[i].lon << " " << km[i].lat;
            // Wraps the difference into -180 to 180, so 280 and -80 count as the same longitude.
            double dlon = std::remainder(lon - back[i].lon, 360.0);
            double north_m = (lat - back[i].lat) * 111195.0;
            // A degree of longitude shrinks with the cosine of the latitude, so near a pole a
            // large longitude difference may be only a short distance on the ground.
            double east_m = dlon * 111195.0 * std::cos(back[i].lat * M_PI / 180);
            EXPECT_LT(std::hypot(north_m, east_m), 1.0) << lon << " " << lat;
        }
        ReleaseMP(h);
    }
}

TEST_F(ProjectionPool, PointsPROJPlacesFinitelyButMeaninglesslyFail) {
    struct Bad {
        int type;
        float lon, lat;
    } cases[] = {{2, 110, 90}, {2, 0, -90},  {8, 10, 90},  {3, 110, -90},
                 {4, 0, 90},   {1, 20, -90}, {7, -70, -30}};
    for (const Bad& b : cases) {
        // Type 4 needs a southern centre. The last case, (-70, -30), lies exactly opposite the
        // centre (110, 30), on the hidden side of the globe.
        int h = GetMP(b.type, 0, 0, 110, b.type == 4 ? -70 : 30, 1);
        ASSERT_GE(h, 0);
        float x = 7, y = 8;
        EXPECT_EQ(project_world2image(h, x, y, 1, b.lon, b.lat), 1) << b.type << " " << b.lat;
        EXPECT_EQ(x, 7);
        EXPECT_EQ(y, 8);
        ReleaseMP(h);
    }
    // The far side of the orthographic globe also fails going back.
    int h = GetMP(7, 0, 0, 110, 30, 1);
    float lon = 7, lat = 8;
    // 7000 km from the centre is more than the Earth's radius, so this spot lies outside the
    // visible disc and has no ground point.
    EXPECT_EQ(project_image2world(h, lon, lat, 0, 7000, 0), 1);
    EXPECT_EQ(lon, 7);
    ReleaseMP(h);
}

TEST_F(ProjectionPool, LambertCentreAndImageAxes) {
    int h = GetMP(1, 640, 360, 110, 36, 0.25f);
    float x = 1, y = 1;
    // In kilometres the centre is the origin itself; with flag 1 the same point becomes the image
    // origin passed to GetMP.
    ASSERT_EQ(project_world2image(h, x, y, 0, 110, 36), 0);
    EXPECT_NEAR(x, 0, 1e-6);
    EXPECT_NEAR(y, 0, 1e-6);
    ASSERT_EQ(project_world2image(h, x, y, 1, 110, 36), 0);
    EXPECT_FLOAT_EQ(x, 640);
    EXPECT_FLOAT_EQ(y, 360);
    ASSERT_EQ(project_world2image(h, x, y, 1, 110, 46), 0);
    EXPECT_LT(y, 360);  // north is up: smaller image y
    float lon = 0, lat = 0;
    ASSERT_EQ(project_image2world(h, lon, lat, 1, 640, 360), 0);
    EXPECT_NEAR(lon, 110, 1e-4);
    EXPECT_NEAR(lat, 36, 1e-4);
    ReleaseMP(h);
}

// The box shows the chart's centre in its middle: its origin lies at the centre, also for the
// cylindrical projections whose own origin is on the equator. The flat chart keeps PROJ's.
TEST_F(ProjectionPool, TheBoxHandleIsCentredWhereTheChartIs) {
    for (int type : {1, 2, 5, 6, 7}) {
        SCOPED_TRACE("type " + std::to_string(type));
        // The 800 x 600 window puts the flat handle's origin at (400, 300). The box handle has
        // origin (0, 0) and a thousandth of the scale, 0.00025.
        ASSERT_EQ(renew_projection_handles(type, 800, 600, 105, 35, 0.25f), 0);
        char definition[256];
        projection_definition(type, 105, 35, definition, sizeof definition);
        // The centre comes first because km[0] then gives its distance north of PROJ's origin,
        // which is the shift the box handle must remove.
        const std::vector<LonLat> points = {{105, 35}, {70, 15}, {140, 55}, {90, 50}};
        const std::vector<LonLat> km = run_proj(definition, points, false);
        ASSERT_EQ(km.size(), points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            const float lon = float(points[i].lon), lat = float(points[i].lat);
            float x = 9, y = 9, fx = 9, fy = 9;
            ASSERT_EQ(project_world2image(hMP3d, x, y, 1, lon, lat), 0);
            EXPECT_NEAR(x, km[i].lon * 0.00025, 1e-5);
            EXPECT_NEAR(y, -(km[i].lat - km[0].lat) * 0.00025, 1e-5);
            ASSERT_EQ(project_world2image(hMP, fx, fy, 1, lon, lat), 0);
            // The flat handle keeps that distance: nothing is subtracted here.
            EXPECT_NEAR(fy, 300 - km[i].lat * 0.25, 0.01);
            float back_lon = 0, back_lat = 0;
            // Going back must add the shift again, or the latitude would come out wrong for
            // projections whose origin is on the equator.
            ASSERT_EQ(project_image2world(hMP3d, back_lon, back_lat, 1, x, y), 0);
            EXPECT_NEAR(back_lon, lon, 1e-3);
            EXPECT_NEAR(back_lat, lat, 1e-3);
        }
        // A layer's own handle of the same values is another slot, with PROJ's origin.
        int own = GetMP(type, 0, 0, 105, 35, 0.00025f);
        // If the pool treated the two as equal, the layer would share the box's shifted origin and
        // be drawn in the wrong place.
        EXPECT_NE(own, hMP3d);
        float x = 0, y = 0;
        ASSERT_EQ(project_world2image(own, x, y, 1, 105, 35), 0);
        EXPECT_NEAR(y, -km[0].lat * 0.00025, 1e-5);
        ReleaseMP(own);
        ReleaseMP(hMP);
        ReleaseMP(hMP3d);
        // At -1 the globals no longer name slots that have been freed and may be given to someone
        // else.
        hMP = hMP3d = -1;
    }
}

TEST_F(ProjectionPool, EqualRequestsShareOneCountedSlot) {
    int a = GetMP(1, 100, 100, 110, 30, 1);
    int b = GetMP(1, 100, 100, 110, 30, 1);
    EXPECT_EQ(a, b);
    EXPECT_EQ(GetMPReferenceCount(a), 2);
    EXPECT_EQ(GetMPCount(), 1);
    // The origin is part of what makes requests equal, so a change of one pixel takes a new slot.
    int moved = GetMP(1, 101, 100, 110, 30, 1);  // a resized viewport
    EXPECT_NE(moved, a);
    // Only lowers the count from 2 to 1; `b` has the same number and must keep working.
    ReleaseMP(a);
    float x, y;
    EXPECT_EQ(project_world2image(b, x, y, 1, 110, 30), 0)
        << "the first release freed a shared slot";
    ReleaseMP(b);
    EXPECT_EQ(GetMPReferenceCount(a), 0);
    // After the last release the number names a free slot, so the call returns 1.
    EXPECT_EQ(project_world2image(a, x, y, 1, 110, 30), 1);
    ReleaseMP(moved);
}

TEST_F(ProjectionPool, NinthDistinctRequestFailsButEqualOneSucceeds) {
    std::vector<int> handles;
    // Only the x origin differs, which is enough to fill all eight slots.
    for (int i = 0; i < 8; ++i) handles.push_back(GetMP(2, i, 0, 110, 30, 1));
    for (int h : handles) EXPECT_GE(h, 0);
    EXPECT_EQ(GetMP(2, 99, 0, 110, 30, 1), -1);
    // An equal request adds a reference to slot 3's entry and needs no free slot, so it works with
    // the pool full.
    int again = GetMP(2, 3, 0, 110, 30, 1);
    EXPECT_EQ(again, handles[3]);
    // Gives back the extra reference; otherwise one slot would survive the loop below.
    ReleaseMP(again);
    for (int h : handles) ReleaseMP(h);
    EXPECT_GE(GetMP(2, 99, 0, 110, 30, 1), 0);
    // Relies on an empty pool handing out slot 0 first; if it did not, the fixture would report a
    // handle left over.
    ReleaseMP(0);
}

TEST_F(ProjectionPool, BadTypesAndBadHandlesAreRefused) {
    for (int type : {0, 9, -1}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(GetMP(type, 0, 0, 110, 30, 1), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Invalid projection type.\n");
    }
    EXPECT_EQ(GetMPCount(), 0);
    float x = 5, y = 6;
    // These are the no-handle value -1, the unused slot 3, the first number past the end, and two
    // far outside the range.
    for (int handle : {-1, 3, 8, -7, 1000}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(project_world2image(handle, x, y, 1, 110, 30), 1);
        EXPECT_EQ(project_image2world(handle, x, y, 1, 110, 30), 1);
        ReleaseMP(handle);
        std::string err = testing::internal::GetCapturedStderr();
        // -1 is what a failed GetMP returns, so using or releasing it is silent, while each other
        // bad handle must print something.
        EXPECT_EQ(err.empty(), handle == -1) << err;
    }
    EXPECT_EQ(x, 5);
    EXPECT_EQ(GetMPCount(), 0);
}

TEST_F(ProjectionPool, WebMercatorIgnoresTheCentre) {
    int a = GetMP(8, 0, 0, 110, 30, 1);
    int b = GetMP(8, 0, 0, -20, 10, 1);
    // The pool compares the centre even for a type that ignores it, so equal results still come
    // from two slots.
    EXPECT_NE(a, b);
    float ax, ay, bx, by;
    ASSERT_EQ(project_world2image(a, ax, ay, 0, 116.4f, 39.9f), 0);
    ASSERT_EQ(project_world2image(b, bx, by, 0, 116.4f, 39.9f), 0);
    EXPECT_EQ(ax, bx);
    EXPECT_EQ(ay, by);
    ReleaseMP(a);
    ReleaseMP(b);
}

TEST(ProjectionTypes, SatelliteFileCodes) {
    // The second argument picks the code table: code 4 means type 5 under 101 but type 3 under
    // 102.
    EXPECT_EQ(get_projection_type(4, 101), 5);
    EXPECT_EQ(get_projection_type(4, 102), 3);
    EXPECT_EQ(get_projection_type(0, 101), 0);
    EXPECT_EQ(get_projection_type(5, 102), 6);
    struct {
        int code, layer;
        const char* message;
    } bad[] = {{6, 101, "Invalid AWX projection type.\n"},
               {-1, 102, "Invalid GPF projection type.\n"},
               {1, 100, "Invalid data type.\n"}};
    for (auto& b : bad) {
        testing::internal::CaptureStderr();
        // A code or layer that is not known comes back unchanged along with its message, so the
        // return value alone does not show the failure.
        EXPECT_EQ(get_projection_type(b.code, b.layer), b.code);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), b.message);
    }
}

TEST(ProjectionSetting, CountryDefaults) {
    // set_map_projection writes to the global proj_param, so it is saved here and restored at the
    // end for the tests that follow.
    micapsproj_param saved = proj_param;
    struct {
        int code, type;
        float lon, lat;
        int ruler;
    } cases[] = {{156, 1, 110, 36, 180}, {999, 1, 0, 0, 0},    {1, 2, 0, 20, 50},
                 {826, 1, 0, 55, 320},   {10, 4, 0, -90, 200}, {4, 2, 0, 0, 0}};
    for (auto& c : cases) {
        set_map_projection(c.code);
        EXPECT_EQ(proj_param.ProjectionType, c.type) << c.code;
        EXPECT_EQ(proj_param.ProjectionCenterLon, c.lon) << c.code;
        EXPECT_EQ(proj_param.ProjectionCenterLat, c.lat) << c.code;
        EXPECT_EQ(proj_param.ScaleRuler, c.ruler) << c.code;
    }
    proj_param = saved;
}

TEST(ProjectionSetting, TextFormRoundTripsAndKeepsDecimalPoints) {
    micapsproj_param p;
    EXPECT_EQ(p.ProjectionType, 0);
    EXPECT_EQ(p.ProjectionCenterLon, 110.0f);
    EXPECT_EQ(p.ProjectionCenterLat, 30.0f);
    EXPECT_EQ(p.ScaleRuler, 120);
    p.ProjectionType = 3;
    // -72.5 and 60.25 are exact in binary, so the printed text is short and the values read back
    // compare equal.
    p.ProjectionCenterLon = -72.5f;
    p.ProjectionCenterLat = 60.25f;
    p.ScaleRuler = 240;
    std::ostringstream out;
    out << p;
    EXPECT_EQ(
        out.str(),
        "ProjectionType 3\nProjectionCenterLon -72.5\nProjectionCenterLat 60.25\nScaleRuler 240\n");
    std::istringstream in(out.str());
    micapsproj_param q;
    in >> q;
    EXPECT_TRUE(q == p);
    EXPECT_FALSE(q != p);
    q.ProjectionCenterLat = std::nanf("");
    micapsproj_param r = q;
    // `r` is a plain copy of `q`, yet differs from it, so code that compares settings to detect a
    // change will see one each time while a NaN is present.
    EXPECT_TRUE(r != q);  // NaN never equals
    EXPECT_TRUE(p.is_clip_required());
}

}  // namespace

namespace {

TEST_F(ProjectionPool, RenewingTheChartHandlesKeepsThePreviousPairOnFailure) {
    ASSERT_EQ(renew_projection_handles(1, 800, 600, 110, 36, 0.25f), 0);
    int type, x0, y0;
    float lon, lat, scale;
    // Reads back what the slot stores, which shows the origin at half the window size, 400 and
    // 300.
    ASSERT_TRUE(GetMPParameters(hMP, type, x0, y0, lon, lat, scale));
    EXPECT_EQ(x0, 400);
    EXPECT_EQ(y0, 300);
    ASSERT_TRUE(GetMPParameters(hMP3d, type, x0, y0, lon, lat, scale));
    EXPECT_EQ(x0, 0);
    EXPECT_FLOAT_EQ(scale, 0.00025f);
    // The polar types take 70 degrees as reference latitude.
    ASSERT_EQ(renew_projection_handles(3, 800, 600, 110, 36, 0.25f), 0);
    ASSERT_TRUE(GetMPParameters(hMP, type, x0, y0, lon, lat, scale));
    EXPECT_EQ(type, 3);
    // The requested latitude 36 was replaced by 70 before the slot was taken.
    EXPECT_EQ(lat, 70);
    // The first pair was given back; otherwise there would be four.
    EXPECT_EQ(GetMPCount(), 2);
    int before = hMP;

    // A refused type keeps the chart as it was.
    testing::internal::CaptureStderr();
    EXPECT_EQ(renew_projection_handles(9, 800, 600, 110, 36, 0.25f), -1);
    std::string err = testing::internal::GetCapturedStderr();
    // Searches for the message rather than comparing the whole text, because GetMP prints its own
    // line about the type as well.
    EXPECT_NE(err.find("Fail to get projection handle.\n"), std::string::npos) << err;
    ASSERT_TRUE(GetMPParameters(hMP, type, x0, y0, lon, lat, scale));
    EXPECT_EQ(type, 3);
    EXPECT_EQ(hMP, before);

    // With the rest of the pool taken by layers, the new pair still fits once the
    // old one is given back.
    std::vector<int> layers;
    // Six different scales take six slots, which with the chart's pair fills the pool of eight.
    for (int i = 0; i < 6; ++i) layers.push_back(GetMP(4, 0, 0, 0, -70, float(i + 1)));
    EXPECT_EQ(GetMPCount(), 8);
    testing::internal::CaptureStderr();
    EXPECT_EQ(renew_projection_handles(9, 800, 600, 110, 36, 0.25f), -1);
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(GetMPParameters(hMP, type, x0, y0, lon, lat, scale));
    EXPECT_EQ(type, 3);  // given back and taken again
    EXPECT_EQ(GetMPCount(), 8);
    // With no slot free, this succeeds only because the old pair is released before the new one is
    // requested.
    ASSERT_EQ(renew_projection_handles(2, 1000, 500, 0, 20, 0.25f), 0);
    ASSERT_TRUE(GetMPParameters(hMP, type, x0, y0, lon, lat, scale));
    EXPECT_EQ(type, 2);
    EXPECT_EQ(x0, 500);
    for (int h : layers) ReleaseMP(h);
    ReleaseMP(hMP);
    ReleaseMP(hMP3d);
    hMP = hMP3d = -1;
}

}  // namespace
