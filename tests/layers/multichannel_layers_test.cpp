// Multichannel image layers: GPF, HDF4 and HDF5 files, one channel shown at a time.
#include <QByteArray>
#include <QString>
#include <QTextCodec>

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "data/gpf_data.h"
#include "data/hdf4_data.h"
#include "data/hdf5_data.h"
#include "image_layer_fixture.h"
#include "layers/images/mGraphicLayerMultichannelNephogramGPF.h"
#include "layers/images/mGraphicLayerMultichannelNephogramHDF.h"
#include "layers/images/mGraphicLayerMultichannelNephogramHDF5.h"

namespace {

class Multichannel : public ImageLayerFixture {};

// The expected names are typed in UTF-8 while the layers return GBK bytes, so both sides are
// compared in GBK. The length is passed along instead of being searched for.
std::string gbk(const char* utf8) {
    QByteArray bytes = QTextCodec::codecForName("GBK")->fromUnicode(QString::fromUtf8(utf8));
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// An arithmetic series in a malloc'ed block: floats(4, 0, 1) gives 0, 1, 2, 3 and a step of 0 a
// constant. The callers hand the block to a data record and do not free it themselves.
float* floats(size_t n, float first, float step) {
    float* p = static_cast<float*>(std::malloc(n * sizeof(float)));
    for (size_t i = 0; i < n; ++i) p[i] = first + step * i;
    return p;
}

// Puts a float into the header by its byte offset. The 4-byte slots begin at byte 24, so offset 68
// is slot 11 and 84 is slot 15; offsets must be 24 plus a multiple of 4. memcpy keeps the bits,
// where an assignment could convert the number.
void set_float(GPF_DATA& g, int offset, float v) {
    std::memcpy(g.values4[(offset - 24) / 4], &v, 4);
}

// Six channels of 2 x 2 values 0, 1, 2, 3 (data row 0 first); codes 1..6.
GPF_DATA gpf(int channels = 6) {
    GPF_DATA g;
    g.numbers[3] = 2015, g.numbers[4] = 3, g.numbers[5] = 9, g.numbers[6] = 6, g.numbers[7] = 0;
    g.numbers[8] = static_cast<int16_t>(channels);
    g.numbers[9] = 1;
    g.numbers[10] = 2, g.numbers[11] = 2;
    // These place the picture: the palette test finds 70 again as its left edge and 50 as its
    // upper one.
    set_float(g, 68, 50), set_float(g, 72, 140), set_float(g, 80, 70), set_float(g, 84, 0);
    for (int i = 0; i < channels; ++i) {
        // Codes start at 1 while channels are counted from 0, so channel 5 has code 6.
        g.channel_codes[i] = static_cast<unsigned char>(i + 1);
        g.add_channel_data(floats(4, 0, 1));
    }
    return g;
}

// Data sets of 2 x 3 16-bit values 0..5 (fill value 5) on 2 x 3 coordinates.
HDF4_DATA hdf4(int datasets) {
    HDF4_DATA h;
    h.columns = 3, h.rows = 2;
    // The longitudes run on from 100 to 105 over both rows, and the latitudes are 30 in data row 0
    // and 31 in row 1.
    h.set_longitude_array(floats(6, 100, 1));
    float* lat = floats(6, 0, 0);
    for (int i = 0; i < 6; ++i) lat[i] = i < 3 ? 30.0f : 31.0f;
    h.set_latitude_array(lat);
    for (int d = 0; d < datasets; ++d) {
        HDF_DATASET s;
        std::snprintf(s.name, sizeof s.name, "band%d", d);
        s.type = 22;  // 16-bit signed
        s.rank = 2;
        s.dims[0] = 2, s.dims[1] = 3;
        // The fill value equals the last of the six values, so exactly one pixel, column 2 of row
        // 1, is missing. Scale and offset turn a stored 4 into 4 * 2 + 1 = 9.
        s.missing_value = 5;
        s.scale_factor = 2;
        s.add_offset = 1;
        int16_t* v = static_cast<int16_t*>(std::malloc(6 * sizeof(int16_t)));
        for (int i = 0; i < 6; ++i) v[i] = static_cast<int16_t>(i);
        s.set_data_array(v);
        h.datasets.push_back(s);
    }
    h.dataset_count = datasets;
    return h;
}

HDF5_DATA hdf5(int channels) {
    HDF5_DATA h;
    h.info.Start[0] = 2012, h.info.Start[1] = 7, h.info.Start[2] = 21, h.info.Start[3] = 3;
    h.info.Start[4] = 30;
    for (int c = 0; c < channels; ++c) {
        // Each channel needs the full number of pixels, so these records are large; the tests use
        // no more channels than they must.
        float* v = floats(HDF5_DATA::kPixels, 0, 0);
        for (int i = 0; i < HDF5_DATA::kPixels; ++i) v[i] = static_cast<float>(i % 100);
        // One missing pixel at the very start shows both that the undefined value is transparent
        // and which way up the picture is.
        v[0] = HDF5_DATA::undef;  // data row 0, the top of the disk
        h.add_channel_data(v);
        h.channel_names.push_back("IR" + std::to_string(c + 1));
    }
    return h;
}

}  // namespace

TEST_F(Multichannel, GpfPalettesChannelCodesAndName) {
    mGraphicLayerMultichannelNephogramGPF layer("f.gpf", gpf());
    ASSERT_EQ(layer.channel_count(), 6);
    // The default palette follows the channel: the first five are infrared, the sixth visible.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(layer.param.palettes[i].family,
                  i < 5 ? PALETTE_THEME_INFRARED : PALETTE_THEME_VISIBILITY)
            << i;
    EXPECT_EQ(layer.param.shown, 0);
    // Channel 0 has code 1 (reversed entries), channel 4 code 5 (direct).
    // Picture row 0 is data row 1: values 2 and 3.
    EXPECT_EQ(red(layer.picture(0), 1, 0), 0);
    // At first only the shown channel has a picture; this call builds the one of channel 4. The
    // same value 3 then gives red 255 where channel 0 gave 0.
    layer.OnPaletteChanged(4);
    EXPECT_EQ(red(layer.picture(4), 1, 0), 255);
    EXPECT_EQ(pixel(layer.picture(4), 0, 1)[1], 10);  // infrared family
    EXPECT_EQ(layer.picture(0)->placement(), 1);
    EXPECT_FLOAT_EQ(layer.picture(0)->x0, 70);
    EXPECT_FLOAT_EQ(layer.picture(0)->y1, 50);

    // The date comes from the header numbers and the rest of the name from the channel shown, so
    // changing the shown channel is enough to change the name.
    const std::string date = gbk("2015年03月09日06时00分");
    EXPECT_EQ(layer.name(), date + gbk("地球静止投影云图（GPF红外通道）"));
    layer.param.shown = 5;
    EXPECT_EQ(layer.name(), date + gbk("地球静止投影云图（GPF可见光通道）"));
    layer.param.shown = 4;
    EXPECT_EQ(layer.name(), date + gbk("地球静止投影云图（GPF红外通道）"));
    // A GPF channel is named by its number as given, even 12 in a file of six. A buffer of 2 has
    // room for one digit and the closing zero.
    char buffer[16];
    EXPECT_STREQ(layer.getChannelName(buffer, sizeof buffer, 3), "3");
    EXPECT_EQ(layer.getChannelName(nullptr, 16, 3), nullptr);
    EXPECT_STREQ(layer.getChannelName(buffer, 2, 12), "1");  // cut to the buffer
}

TEST_F(Multichannel, HiddenChannelsAreBuiltWhenShown) {
    mGraphicLayerMultichannelNephogramGPF layer("", gpf());
    EXPECT_TRUE(layer.picture(0));
    EXPECT_FALSE(layer.picture(3));
    // Setting the shown channel builds nothing by itself; the missing picture is made in Draw.
    // Clearing the record first leaves just this drawing in the count.
    layer.param.shown = 3;
    rec->clear();
    layer.Draw();
    EXPECT_TRUE(layer.picture(3));
    EXPECT_EQ(rec->count("drawTexture"), 1);
    // A projection change keeps one palette choice per channel and the user's choices.
    layer.param.palettes[3] = tagGraphicNephogramParam(PALETTE_THEME_RADAR, 0);
    // The old pictures are dropped and the shown channel alone is rebuilt, so channel 3 has a
    // picture again and channel 0 has none. Green 20 marks the radar palette, against 10 for
    // infrared.
    layer.OnProjChange();
    ASSERT_EQ(layer.param.palettes.size(), 6u);
    EXPECT_EQ(layer.param.palettes[3].family, PALETTE_THEME_RADAR);
    EXPECT_EQ(pixel(layer.picture(3), 0, 0)[1], 20);
    EXPECT_FALSE(layer.picture(0));
    // A channel beyond the last changes nothing.
    layer.OnPaletteChanged(6);
    layer.OnPaletteChanged(-1);
    EXPECT_EQ(layer.channel_count(), 6);
}

TEST_F(Multichannel, Hdf4ChannelsFillValuesAndNames) {
    mGraphicLayerMultichannelNephogramHDF layer("/data/m.hdf", hdf4(5));
    ASSERT_EQ(layer.channel_count(), 5);
    // Values 0..4 count as 1, 3, 5, 7, 9; 5 is the fill value.
    for (int channel : {0, 3, 4}) {
        // Channels 3 and 4 lie on either side of the change from reversed to direct palettes.
        layer.OnPaletteChanged(channel);
        const mGraphicImage2D* p = layer.picture(channel);
        ASSERT_TRUE(p) << channel;
        EXPECT_EQ(p->placement(), 2);
        bool reversed = channel <= 3;
        EXPECT_EQ(red(p, 0, 0), reversed ? 255 : 0) << channel;  // dataset row 0 is picture row 0
        // The stored 4 counts as the largest value, which shows that the fill value 5 was left out
        // of the range; included, it would take the end of the palette.
        EXPECT_EQ(red(p, 1, 1), reversed ? 0 : 255) << channel;
        EXPECT_EQ(alpha(p, 2, 1), 0) << channel;
        EXPECT_EQ(alpha(p, 1, 1), 255) << channel;
    }
    char name[100];
    EXPECT_STREQ(layer.getChannelName(name, sizeof name, 4), "band4");
    // Four bytes hold three letters and the closing zero.
    EXPECT_STREQ(layer.getChannelName(name, 4, 4), "ban");  // cut to the buffer
    EXPECT_EQ(layer.getChannelName(name, sizeof name, 5), nullptr);
    // The flag is static and so shared by all components. It is switched for each form of the name
    // and set back to false at the end, so that later code in this test does not run with the
    // Chinese one.
    mGraphicComponent::use_chinese_charset = false;
    EXPECT_EQ(layer.name(), "HDF Nephogram - /data/m.hdf");
    mGraphicComponent::use_chinese_charset = true;
    EXPECT_EQ(layer.name(), gbk("HDF 云图 - ") + "/data/m.hdf");
    mGraphicComponent::use_chinese_charset = false;

    // A data set of fill values only is a transparent picture; one without
    // coordinates, or of rank 1, has none.
    HDF4_DATA all_fill = hdf4(1);
    int16_t* v = static_cast<int16_t*>(std::malloc(6 * sizeof(int16_t)));
    for (int i = 0; i < 6; ++i) v[i] = 5;
    all_fill.datasets[0].set_data_array(v);
    mGraphicLayerMultichannelNephogramHDF empty("", all_fill);
    // With every value missing there is no range to scale by, and still a picture has to come out,
    // one with alpha 0 throughout.
    ASSERT_TRUE(empty.picture(0));
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(alpha(empty.picture(0), c, r), 0);
    HDF4_DATA flat = hdf4(1);
    flat.datasets[0].rank = 1;
    EXPECT_FALSE(mGraphicLayerMultichannelNephogramHDF("", flat).picture(0));
    HDF4_DATA unplaced = hdf4(1);
    unplaced.delete_latitude_array();
    EXPECT_FALSE(mGraphicLayerMultichannelNephogramHDF("", unplaced).picture(0));
}

TEST_F(Multichannel, Hdf5WithThreeChannelsReadsOnlyThose) {
    mGraphicLayerMultichannelNephogramHDF5 layer("", hdf5(3));
    ASSERT_EQ(layer.channel_count(), 3);
    const mGraphicImage2D* p = layer.picture(0);
    ASSERT_TRUE(p);
    // The disk spans 34.5 to 174.5, which is 140 degrees, over 2288 columns. Rows are turned over:
    // data row 0 becomes picture row 2287.
    EXPECT_EQ(p->width, 2288);
    EXPECT_FLOAT_EQ(p->x0, 34.5f);
    EXPECT_FLOAT_EQ(p->x1, 174.5f);
    EXPECT_FLOAT_EQ(p->y0, -70);
    EXPECT_EQ(alpha(p, 0, 2287), 0);  // 9999 at data row 0, the last picture row
    EXPECT_EQ(alpha(p, 1, 2287), 255);
    // A shown channel beyond the last is a legal state, since settings can come from a layer with
    // more channels.
    layer.param.shown = 4;  // beyond the channels: drawn as nothing, nothing read
    rec->clear();
    layer.Draw();
    EXPECT_EQ(rec->count("drawTexture"), 0);
    EXPECT_EQ(layer.name(), gbk("2012年07月21日03时30分HDF云图"));
    char name[64];
    EXPECT_STREQ(layer.getChannelName(name, sizeof name, 2), "IR3");
    EXPECT_STREQ(layer.getChannelName(name, 3, 2), "IR");  // cut to the buffer
    EXPECT_EQ(layer.getChannelName(name, sizeof name, 3), nullptr);
    EXPECT_EQ(layer.getChannelName(name, sizeof name, -1), nullptr);
}

TEST_F(Multichannel, TextFormReplacesThePaletteList) {
    tagGraphicMultichannelNephogramParam saved;
    // The text is the number of palettes, then that many pairs, then the shown channel. Here the
    // pairs are 1 2, 0 0 and 3 9, and the closing 1 is the channel.
    std::istringstream in("3 1 2\n0 0\n3 9\n1\n");
    ASSERT_TRUE(in >> saved);
    ASSERT_EQ(saved.palettes.size(), 3u);
    EXPECT_EQ(saved.palettes[2], tagGraphicNephogramParam(PALETTE_THEME_WATERVAPOUR, 9));
    EXPECT_EQ(saved.shown, 1);
    std::ostringstream out;
    out << saved;
    EXPECT_EQ(out.str(), "3 1 2\n0 0\n3 9\n1\n");

    // Read into a filled record, the list is replaced, not extended.
    mGraphicLayerMultichannelNephogramGPF layer("", gpf(3));
    std::istringstream again(out.str());
    // The layer already has three palettes, so appending would give six.
    ASSERT_TRUE(again >> layer.param);
    EXPECT_EQ(layer.param.palettes.size(), 3u);
    EXPECT_EQ(layer.param.shown, 1);

    // More saved lines than channels: cut to the channels, nothing indexed beyond.
    tagGraphicMultichannelNephogramParam longer;
    std::istringstream five("5 1 0\n1 0\n1 0\n1 0\n1 0\n4\n");
    ASSERT_TRUE(five >> longer);
    // The layer keeps three of the five palettes but may keep the shown channel 4, so Draw is
    // called to see that it copes.
    layer.set_param(longer);
    EXPECT_EQ(layer.param.palettes.size(), 3u);
    layer.Draw();  // shown channel 4 of 3
    // A negative count, a count of two with one pair behind it, and a huge count with hardly any
    // input: each must leave the stream failed.
    for (const char* bad : {"-1 0", "2 0 0\n", "99999 0"}) {
        std::istringstream b(bad);
        tagGraphicMultichannelNephogramParam r;
        b >> r;
        EXPECT_TRUE(b.fail()) << bad;
    }
}

TEST_F(Multichannel, UpdateGraphParamStaysWithinBothLists) {
    mGraphicLayerMultichannelNephogramGPF six("", gpf(6)), two("", gpf(2));
    six.param.shown = 5;
    six.param.palettes[5] = tagGraphicNephogramParam(PALETTE_THEME_RADAR, 1);
    // The shown channel is taken over even though the smaller layer has none of that number, but
    // its palette list does not grow.
    two.update_graph_param(&six);  // channel 5 of a two-channel layer
    EXPECT_EQ(two.param.palettes.size(), 2u);
    EXPECT_EQ(two.param.shown, 5);
    two.Draw();
    two.param.shown = 1;
    six.param.shown = 1;
    rec->clear();
    // Channel 1 has the same default in both layers, and an equal choice must not cost a new
    // texture.
    six.update_graph_param(&two);  // equal choice for channel 1: nothing rebuilt
    EXPECT_EQ(rec->count("generateTexture"), 0);
    two.param.palettes[1] = tagGraphicNephogramParam(PALETTE_THEME_RADAR, 0);
    // Now one palette differs, so exactly one texture is made, that of the shown channel.
    six.update_graph_param(&two);
    EXPECT_EQ(rec->count("generateTexture"), 1);
    EXPECT_EQ(six.param.palettes[1].family, PALETTE_THEME_RADAR);
    std::ostringstream block;
    // The block starts with the number of palettes, one for each of the six channels.
    six.write_session_blocks(block, 102);
    EXPECT_EQ(block.str().substr(0, 2), "6 ");
}
