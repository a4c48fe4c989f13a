// AWX image, grid and station-wind layers.
#include <QByteArray>
#include <QString>
#include <QTextCodec>

#include <cstdlib>
#include <cstring>
#include <string>

#include "data/awx_data.h"
#include "image_layer_fixture.h"
#include "layers/images/mGraphicLayerNephogramAWX.h"

namespace {

class AwxLayer : public ImageLayerFixture {};

// Layer names are GBK while the literals here are UTF-8, so expected texts are converted before
// comparing.
std::string gbk(const char* utf8) {
    QByteArray bytes = QTextCodec::codecForName("GBK")->fromUnicode(QString::fromUtf8(utf8));
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Copies the values into a malloc block for set_values. None of the callers here frees it; each
// passes the pointer straight on.
float* floats(const std::vector<float>& v) {
    float* p = static_cast<float*>(std::malloc(v.size() * sizeof(float)));
    std::memcpy(p, v.data(), v.size() * sizeof(float));
    return p;
}

// A 2 x 2 image over 100..110 E, 20..30 N; data row 0 (north) holds 0 and 10.
AWX_DATA image(int channel, int projection = 4) {
    AWX_DATA a;
    a.header1.category = 1;
    std::memcpy(a.satellite, "FY2E", 4);
    AWX_IMAGE_HEADER& h = a.image;
    h.year = 2014, h.month = 8, h.day = 1, h.hour = 12, h.minute = 5;
    h.channel = static_cast<int16_t>(channel);
    h.projection = static_cast<int16_t>(projection);
    h.width = 2, h.height = 2;
    // Bounds are in hundredths of a degree, so 3000 is 30 N and 10000 is 100 E.
    h.north = 3000, h.south = 2000, h.west = 10000, h.east = 11000;
    // Values run row by row from the north: 0 and 10 in the northern row, 20 and 30 in the
    // southern one.
    a.set_values(floats({0, 10, 20, 30}));
    return a;
}

// A grid product of one row and three columns over 90..120 E and 10..40 N, with a two-digit start
// year.
AWX_DATA awx_grid(int element) {
    AWX_DATA a;
    a.header1.category = 3;
    std::memcpy(a.satellite, "FY2E", 4);
    AWX_GRID_HEADER& g = a.grid;
    g.element = static_cast<int16_t>(element);
    g.start_year = 14, g.start_month = 12, g.start_day = 31, g.start_hour = 0, g.start_minute = 30;
    g.upper_left_lat = 4000, g.upper_left_lon = 9000, g.lower_right_lat = 1000,
    g.lower_right_lon = 12000;
    g.columns = 3, g.rows = 1;
    a.set_values(floats({1, 2, 3}));
    return a;
}

}  // namespace

// Values are stretched over the data's own range, here 0 to 30, onto 0 to 255. A value of 20 gives
// 170, which the visible channel 4 shows as it is and the infrared channel 1 as 255 - 170 = 85.
TEST_F(AwxLayer, InfraredChannelsUseReversedEntriesVisibleOnesDirect) {
    for (int channel : {1, 4}) {
        mGraphicLayerNephogramAWX layer("a.awx", image(channel));
        const mGraphicImage2D* p = layer.image();
        ASSERT_TRUE(p) << channel;
        EXPECT_EQ(p->placement(), 1);
        EXPECT_FLOAT_EQ(p->x0, 100);
        EXPECT_FLOAT_EQ(p->y1, 30);
        // Picture row 0 is the last (southern) data row: 20 and 30.
        int f = 255 * 20 / 30;
        EXPECT_EQ(red(p, 0, 0), channel == 1 ? 255 - f : f) << channel;
        // Column 0 of picture row 1 is the northern 0, the lowest value: full red when reversed,
        // none when direct.
        EXPECT_EQ(red(p, 0, 1), channel == 1 ? 255 : 0) << channel;
        EXPECT_EQ(red(p, 1, 0), channel == 1 ? 0 : 255) << channel;
    }
}

// With a colour table in the data, values index it directly instead of being stretched over their
// range, and the infrared reversal does not apply.
TEST_F(AwxLayer, ColourTableOfTheFile) {
    AWX_DATA a = image(1);
    // The array deleter is needed because shared_ptr<unsigned char> would otherwise use plain
    // delete on memory from new[].
    std::shared_ptr<unsigned char> table(new unsigned char[768],
                                         std::default_delete<unsigned char[]>());
    // The table holds three planes of 256 bytes, red, green and blue, not triples. Three different
    // patterns show up a mix-up of planes.
    for (int i = 0; i < 256; ++i) {
        table.get()[i] = static_cast<unsigned char>(i);
        table.get()[256 + i] = static_cast<unsigned char>(255 - i);
        table.get()[512 + i] = 7;
    }
    a.palette = table;
    // The first two values fill the northern row, which is picture row 1; the other two land in
    // row 0.
    a.set_values(floats({-4, 9.6f, 254.4f, 300}));
    mGraphicLayerNephogramAWX layer("", a);
    EXPECT_EQ(pixel(layer.image(), 0, 1), (std::vector<int>{0, 255, 7, 255}));   // held to 0
    EXPECT_EQ(pixel(layer.image(), 1, 1), (std::vector<int>{10, 245, 7, 255}));  // rounded
    EXPECT_EQ(red(layer.image(), 0, 0), 254);
    EXPECT_EQ(red(layer.image(), 1, 0), 255);  // held to 255
}

TEST_F(AwxLayer, GridOfOneValueAndUnknownElementCodes) {
    // The element table ends at code 38, so 45 must fall back to the spare text.
    AWX_DATA g = awx_grid(45);
    // Equal values leave a range of zero, by which the stretch cannot divide; the picture must
    // still be made, with entry 0 throughout.
    g.set_values(floats({5, 5, 5}));  // max = min
    mGraphicLayerNephogramAWX layer("", g);
    ASSERT_TRUE(layer.image());
    EXPECT_EQ(red(layer.image(), 2, 0), 0);
    EXPECT_FLOAT_EQ(layer.image()->x0, 90);
    EXPECT_FLOAT_EQ(layer.image()->y0, 10);
    EXPECT_FLOAT_EQ(layer.image()->y1, 40);
    // Two-digit years are of this century; codes past the table get the spare text.
    EXPECT_EQ(layer.name(), gbk("2014年12月31日00时30分") + "FY2E" + gbk("备用"));
}

// The first name is spelled out in bytes, so it also holds if the conversion helper and the layer
// were wrong in the same way. It joins the date and time, the satellite and the channel text.
TEST_F(AwxLayer, NamesByteForByte) {
    EXPECT_EQ(mGraphicLayerNephogramAWX("", image(3)).name(),
              "2014\xc4\xea"
              "08\xd4\xc2"
              "01\xc8\xd5"
              "12\xca\xb1"
              "05\xb7\xd6"
              "FY2E"
              "\xba\xec\xcd\xe2\xb7\xd6\xc1\xd1\xb4\xb0\xcd\xbc\xcf\xf1");
    const char* channels[] = {"红外图像", "水汽图像", "红外分裂窗图像", "可见光图像", "中红外图像",
                              "备用",     "备用"};
    // Channel codes start at 1, hence c - 1 for the array, whereas element codes start at 0 and
    // index theirs directly.
    for (int c = 1; c <= 7; ++c) EXPECT_EQ(awx_channel_text(c), gbk(channels[c - 1])) << c;
    const char* elements[39] = {"数值预报",
                                "洋面温度（K）",
                                "海冰分布（无量纲）",
                                "海冰密度（无量纲）",
                                "射出长波辐射（W/m2）",
                                "归一化植被指数（无量纲）",
                                "比值植被指数（无量纲）",
                                "积雪分布（无量纲）",
                                "土壤湿度（kg/m3）",
                                "日照（小时）",
                                "云顶高度（hPa）",
                                "云顶温度（K）",
                                "低云云量（无量纲）",
                                "高云云量（无量纲）",
                                "降水指数（mm/1小时）",
                                "降水指数（mm/6小时）",
                                "降水指数（mm/12小时）",
                                "降水指数（mm/24小时）",
                                "对流层中上层水汽量（相对湿度）（无量纲）",
                                "亮度温度",
                                "云总量（百分比）",
                                "云分类（无量纲）",
                                "降水估计（mm/6小时）",
                                "降水估计（mm/24小时）",
                                "晴空大气可降水（mm）",
                                "备用",
                                "地面入射太阳辐射（W/m2）",
                                "备用",
                                "备用",
                                "备用",
                                "备用",
                                "云区湿度廓线(1000Pa)相对湿度场（无量纲）",
                                "云区湿度廓线(850hPa)相对湿度场（无量纲）",
                                "云区湿度廓线(700hPa)相对湿度场（无量纲）",
                                "云区湿度廓线(600hPa)相对湿度场（无量纲）",
                                "云区湿度廓线(500hPa)相对湿度场（无量纲）",
                                "云区湿度廓线(400hPa)相对湿度场（无量纲）",
                                "云区湿度廓线(300hPa)相对湿度场（无量纲）",
                                "备用"};
    for (int e = 0; e < 39; ++e) EXPECT_EQ(awx_element_text(e), gbk(elements[e])) << e;
    // A negative code must not read before the table; it gets the spare text like a code past its
    // end.
    EXPECT_EQ(awx_element_text(-1), gbk("备用"));
    AWX_DATA other;
    other.header1.category = 2;
    EXPECT_EQ(mGraphicLayerNephogramAWX("", other).name(), "TODO");
    other.header1.category = 9;
    EXPECT_EQ(mGraphicLayerNephogramAWX("", other).name(), "InvalidAWXFileFormat");
}

TEST_F(AwxLayer, ProjectedImagesArePlacedPixelByPixelInTheirOwnProjection) {
    // A Mercator image (code 2) true at 0 N: its pixels lie on the lines of
    // equal latitude of that projection, not on an even latitude box.
    AWX_DATA a = image(1, 2);
    // Three rows give a middle one, whose latitude tells an even latitude box from true Mercator
    // spacing.
    a.image.width = 3, a.image.height = 3;
    a.image.north = 6000, a.image.south = 0;
    a.image.nav2[1] = 10500;  // centre longitude
    a.set_values(floats({1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // The constructor prints the projection message, so capturing has to begin before the layer is
    // made.
    testing::internal::CaptureStderr();
    mGraphicLayerNephogramAWX layer("", a);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "This nephogram use projection No. 2\n");
    const mGraphicImage2D* p = layer.image();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->placement(), 2);
    EXPECT_EQ(p->nx, 3);
    EXPECT_NEAR(p->x0, 100, 1e-3);
    EXPECT_NEAR(p->x1, 110, 1e-3);
    // The middle row lies halfway in Mercator y: 35.26 N rather than 30 N.
    rec->clear();
    // The picture is drawn as a mesh, and its vertices are logged with the texture call.
    layer.Draw();
    const mgral_recorded_call* call = rec->last("drawTexture");
    ASSERT_TRUE(call && !call->points.empty());
    float x = 0, y = 0;
    // The expected place goes through the same map projection as the drawing, so both are compared
    // in image coordinates. On a Mercator map, half the y of 60 N is the y of 35.264 N.
    project_world2image(hMP, x, y, 1, 100, 35.2644f);
    // Any vertex within the tolerance will do, so the test does not depend on the order of the
    // mesh's points.
    bool found = false;
    for (const tag_mpoint& q : call->points)
        found = found || (std::fabs(q.x - x) < 0.05 && std::fabs(q.y - y) < 0.05);
    EXPECT_TRUE(found) << "no mesh vertex at 100 E, 35.26 N";

    // A Lambert projection needs its standard latitudes. Without them the layer reports the
    // failure and stays without a picture, rather than placing it wrongly.
    AWX_DATA lambert = image(1, 1);  // no standard latitudes: it cannot be placed
    testing::internal::CaptureStderr();
    mGraphicLayerNephogramAWX refused("", lambert);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot be placed"), std::string::npos);
    EXPECT_FALSE(refused.image());
    EXPECT_FALSE(refused.drawable());
}

// Winds are drawn in the order of the records, each with a colour chosen by its pressure. Quality
// 65 is still drawn and 64 is not, so four records give three barbs.
TEST_F(AwxLayer, StationWindsColouredByPressure) {
    AWX_DATA a;
    a.header1.category = 4;
    struct W {
        int lat, lon, level, dir, speed, quality;
    } winds[] = {
        {3000, 11000, 250, 270, 15, 80},  // red
        {3100, 11100, 500, 90, 10, 65},   // green
        {3200, 11200, 850, 0, 5, 99},     // blue
        {3300, 11300, 300, 180, 20, 64},  // below the quality bar
    };
    for (const W& w : winds) {
        // The braces zero the fields that are not set below.
        AWX_STATION_WIND s{};
        s.lat = static_cast<int16_t>(w.lat), s.lon = static_cast<int16_t>(w.lon);
        s.level = static_cast<int16_t>(w.level), s.direction = static_cast<int16_t>(w.dir);
        s.speed = static_cast<int16_t>(w.speed), s.quality = static_cast<int16_t>(w.quality);
        a.winds.push_back(s);
    }
    mGraphicLayerNephogramAWX layer("", a);
    // Station winds have no picture, yet the layer is drawable, so being drawable cannot depend on
    // an image alone.
    EXPECT_FALSE(layer.image());
    EXPECT_TRUE(layer.drawable());
    rec->clear();
    layer.Draw();
    std::vector<const mgral_recorded_call*> colours = rec->named("foregroundColor3f");
    std::vector<const mgral_recorded_call*> barbs = rec->named("drawWind");
    // ASSERT stops the test here, because the lines below index three entries.
    ASSERT_EQ(colours.size(), 3u);
    ASSERT_EQ(barbs.size(), 3u);
    EXPECT_EQ(colours[0]->args, (std::vector<double>{1, 0, 0}));
    EXPECT_EQ(colours[1]->args, (std::vector<double>{0, 1, 0}));
    EXPECT_EQ(colours[2]->args, (std::vector<double>{0, 0, 1}));
    float x = 0, y = 0;
    project_world2image(hMP, x, y, 1, 111, 31);
    EXPECT_FLOAT_EQ(barbs[1]->args[0], 10);  // speed
    // The barb's angle is the reported direction plus a correction for the place, since north on
    // the map need not point straight up there.
    EXPECT_NEAR(barbs[1]->args[1], 90 + mGraphicComponent::compute_wind_delta(111, 31), 1e-4);
    EXPECT_NEAR(barbs[1]->args[2], x, 1e-3);
    EXPECT_NEAR(barbs[1]->args[3], y, 1e-3);

    // On the globe the same three winds go through the toolkit's other wind call, so the quality
    // bar holds there too.
    mGraphicComponent::dimension = GRAPHICS_3D_SPHERE;
    rec->clear();
    layer.Draw();
    EXPECT_EQ(rec->count("drawWind3"), 3);
}
