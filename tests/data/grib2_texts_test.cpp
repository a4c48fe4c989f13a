/*
 * Compares the texts and values that the GRIB2 getters and writers derive from section octets with
 * fixed expectations. Each test sets octets in a FakeField, hands its section table to the
 * functions, and often changes a few octets and asks again. Later checks in a test therefore build
 * on the octets set before them.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/grib2/grib2_ext_name.h"
#include "data/grib2/grib2_getters.h"
#include "data/grib2/grib2_grid.h"
#include "data/grib2/grib2_level.h"
#include "data/grib2/grib2_names.h"
#include "data/grib2/grib2_time.h"
#include "grib2_fake_field.h"

using namespace grib2;

namespace {

// Runs a writer in mode 0 with no data and returns what it wrote. Warnings on stderr are
// swallowed, so a test that cares about them has to call the function itself.
std::string text(int (*writer)(int, unsigned char**, float*, unsigned, char*, void**),
                 FakeField& f) {
    char out[30000] = "";
    testing::internal::CaptureStderr();
    writer(0, f.table(), nullptr, 0, out, nullptr);
    testing::internal::GetCapturedStderr();
    return out;
}

// Product template 0 with the given surfaces; value given unless scale is 255.
FakeField surfaces(int type1, int scale1, int value1, int type2 = 255, int scale2 = 255,
                   int value2 = 0, int center = 7) {
    // The real value of a surface is value / 10^scale. Type 255 means there is no such surface,
    // which is the default for the second one, and centre 7 is NCEP, whose local tables some texts
    // depend on.
    FakeField f;
    f.u16(1, 6, unsigned(center));
    f.u16(4, 8, 0);
    f.u8(4, 23, unsigned(type1));
    f.u8(4, 24, unsigned(scale1));
    f.s32(4, 25, value1);
    f.u8(4, 29, unsigned(type2));
    f.u8(4, 30, unsigned(scale2));
    f.s32(4, 31, value2);
    return f;
}

}  // namespace

TEST(Grib2Texts, LatLonGridText) {
    FakeField f;
    // The point count has to match the grid: 1440 x 721 = 1038240.
    f.u32(3, 7, 1038240);
    f.u16(3, 13, 0);
    f.u32(3, 31, 1440);
    f.u32(3, 35, 721);
    f.s32(3, 47, 90000000);
    f.u32(3, 51, 0);
    f.u8(3, 55, 48);
    f.s32(3, 56, -90000000);
    f.u32(3, 60, 359750000);
    f.s32(3, 64, 250000);
    f.s32(3, 68, 250000);
    f.u8(3, 72, 0);
    int nx, ny, res, scan;
    unsigned npnts;
    get_nxny(f.table(), &nx, &ny, &npnts, &res, &scan);
    EXPECT_EQ(nx, 1440);
    EXPECT_EQ(ny, 721);
    // The output order is a setting outside the field and shows up in the text as "output WE:SN",
    // so it is set before the comparison.
    set_output_order(1);
    EXPECT_EQ(text(f_grid, f),
              "grid_template=0:winds(N/S):\n\tlat-lon grid:(1440 x 721) units 1e-06 input WE:NS "
              "output WE:SN res 48"
              "\n\tlat 90.000000 to -90.000000 by 0.250000\n\tlon 0.000000 to 359.750000 by "
              "0.250000 #points=1038240");
    // 48 is 0x30 and 16 is 0x10: the bit for the i increment is cleared, so the stored 250000 no
    // longer counts and the text shows 0.
    f.u8(3, 55, 16);  // no i-direction increment given
    EXPECT_NE(text(f_grid, f).find("by 0.000000 #points"), std::string::npos);
    f.u32(3, 39, 1);  // basic angle 1 with 0 subdivisions: micro-degrees, no division by zero
    f.u32(3, 43, 0);
    EXPECT_NE(text(f_grid, f).find("units 1e-06"), std::string::npos);
}

TEST(Grib2Texts, LambertGridText) {
    FakeField f;
    // The Lambert template reaches further than the lat-lon one, so section 3 is enlarged before
    // its octets are set.
    f.resize(3, 81);
    f.u16(3, 13, 30);
    f.u32(3, 31, 10);
    f.u32(3, 35, 20);
    // Grid lengths are stored in millimetres: 3000000 is 3000 m.
    f.s32(3, 56, 3000000);
    f.s32(3, 60, 3000000);
    std::string t = text(f_grid, f);
    EXPECT_NE(t.find("Lambert Conformal: (10 x 20)"), std::string::npos) << t;
    EXPECT_NE(t.find("North Pole (10 x 20) Dx 3000.000000 m Dy 3000.000000 m mode 0"),
              std::string::npos)
        << t;
}

TEST(Grib2Texts, LevelTexts) {
    // The cases cover single surfaces, layers and pairs with a name of their own, such as ground
    // to top of atmosphere as "atmos col". Type 200 has a name for centre 7 but only its number
    // for centre 98. A missing value stays visible: 9.999e20 Pa times 0.01 prints as 9.999e+18 mb.
    struct Case {
        FakeField f;
        const char* expected;
    } cases[] = {
        {surfaces(100, 0, 50000), "500 mb"},
        {surfaces(100, 0, 85000, 100, 0, 50000), "850-500 mb"},
        {surfaces(103, 0, 2), "2 m above ground"},
        {surfaces(1, 0, 0), "surface"},
        {surfaces(101, 0, 0), "mean sea level"},
        {surfaces(1, 0, 0, 7, 0, 0), "surface - tropopause"},
        {surfaces(1, 0, 0, 8, 0, 0), "atmos col"},
        {surfaces(255, 0, 0), "no_level"},
        {surfaces(109, 6, 2), "PV=2e-06 (Km^2/kg/s) surface"},
        {surfaces(200, 255, 0), "entire atmosphere (considered as a single layer)"},
        {surfaces(200, 255, 0, 255, 255, 0, 98), "local level type 200"},
        {surfaces(192, 0, 1), "NCEP level type 192 1"},
        {surfaces(100, 255, 0), "9.999e+18 mb"},
    };
    for (Case& c : cases) EXPECT_EQ(text(f_lev, c.f), c.expected);
}

TEST(Grib2Texts, ShortNames) {
    FakeField f;  // discipline 0, category 0, number 0 (temperature), centre 7
    EXPECT_EQ(text(f_ext_name, f), "TMP");
    f.u8(1, 10, 15);  // current master tables still name WMO parameters
    EXPECT_EQ(text(f_ext_name, f), "TMP");
    f.u8(4, 10, 1);
    // Numbers from 192 belong to the centre's local tables, so 192 is CRAIN for centre 7 and,
    // after the change to centre 34 below, only the numeric var0_1_192.
    f.u8(4, 11, 192);
    EXPECT_EQ(text(f_ext_name, f), "CRAIN");
    f.u16(1, 6, 34);
    EXPECT_EQ(text(f_ext_name, f), "var0_1_192");
    f.u8(4, 11, 250);
    f.u8(4, 10, 0);
    f.u8(4, 11, 99);  // unknown WMO number; TIGGE status does not help either
    // Production status 4 stays set for the last check too, where the name is found in both
    // tables.
    f.u8(1, 20, 4);
    EXPECT_EQ(text(f_ext_name, f), "var0_0_99");
    f.u8(4, 11, 0);
    EXPECT_EQ(text(f_ext_name, f), "TMP") << "gribtab wins over the TIGGE table";
}

TEST(Grib2Texts, ExtendedNames) {
    struct Case {
        const char* name;
        int pdt;
        void (*set)(FakeField&);
        const char* expected;
    } cases[] = {
        {"derived forecast 0", 2, [](FakeField& f) { f.u8(4, 35, 0); }, "TMP.ens-mean"},
        {"ensemble +5", 1,
         [](FakeField& f) {
             // Octet 35 gives the kind of ensemble member and octet 36 its number: kind 3 is a
             // positive perturbation, hence the plus sign.
             f.u8(4, 35, 3);
             f.u8(4, 36, 5);
         },
         "TMP.+5"},
        {"probability above", 5,
         [](FakeField& f) {
             // Probability type 1 is "above the upper limit"; that limit has scale 2 and value
             // 27315, which is 273.15.
             f.u8(4, 37, 1);
             f.u8(4, 43, 2);
             f.s32(4, 44, 27315);
         },
         "TMP.prob_>273.15"},
        {"probability equal", 5,
         [](FakeField& f) {
             // Type 2 is a range between two limits; with both at 5 it shrinks to a single value
             // and the text to "5".
             f.u8(4, 37, 2);
             f.s32(4, 39, 5);
             f.s32(4, 44, 5);
         },
         "TMP.5"},
        {"spatial average of an error", 15,
         [](FakeField& f) {
             f.u8(4, 35, 0);
             f.u8(4, 12, 6);
         },
         "TMP.spatial_ave._analysis/forecast_error"},
        {"chemical 3", 40, [](FakeField& f) { f.u16(4, 12, 3); }, "TMP.Carbon_Dioxide"},
        {"chemical without a name", 40, [](FakeField& f) { f.u16(4, 12, 999); },
         "TMP.chemical_999"},
        {"old ECMWF chemistry table", 40,
         [](FakeField& f) {
             // For centre 98 with master table version 4 the name found for chemical 3 above must
             // not be used, so the number is written.
             f.u16(4, 12, 3);
             f.u16(1, 6, 98);
             f.u8(1, 10, 4);
         },
         "TMP.chemical_3"},
        {"chemical 60007", 40, [](FakeField& f) { f.u16(4, 12, 60007); },
         "TMP.Total_Inorganic_Chlorine_Except_HCl,_ClONO2.__ClOx"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeField f;
        // The octets touched by the cases reach 47, so section 4 is enlarged first.
        f.resize(4, 80);
        f.u16(4, 8, unsigned(c.pdt));
        if (c.pdt == 40) {  // the parameter octets sit where other templates keep them
            f.u8(4, 10, 0);
            f.u8(4, 11, 0);
        }
        // Applied after the defaults, so a case can override them.
        c.set(f);
        EXPECT_EQ(text(f_ext_name, f), c.expected);
    }
}

TEST(Grib2Texts, GettersFollowTheTemplates) {
    FakeField f;
    // Template 32768 is in the range for local use, so its flag octets have a meaning only
    // together with the centre: they are read for centre 7 and give -1 for centre 98.
    f.u16(3, 13, 32768);
    f.u8(3, 55, 0x30);
    f.u8(3, 72, 0x40);
    EXPECT_EQ(flag_table_3_3(f.table()), 0x30);
    EXPECT_EQ(flag_table_3_4(f.table()), 0x40);
    f.u16(1, 6, 98);
    EXPECT_EQ(flag_table_3_3(f.table()), -1);
    EXPECT_EQ(flag_table_3_4(f.table()), -1);

    f.resize(4, 60);
    // The chemical templates have two more octets in front, so ensemble kind and number sit at 37
    // and 38 instead of 35 and 36. Template 42 has no ensemble part and gives -1.
    f.u16(4, 8, 41);
    f.u8(4, 37, 3);
    f.u8(4, 38, 7);
    EXPECT_EQ(code_table_4_6(f.table()), 3);
    EXPECT_EQ(perturbation_number(f.table()), 7);
    f.u16(4, 8, 42);
    EXPECT_EQ(code_table_4_6(f.table()), -1);

    int t1, t2, u1, u2;
    float v1, v2;
    FakeField s = surfaces(100, 0, 50000);
    fixed_surfaces(s.table(), &t1, &v1, &u1, &t2, &v2, &u2);
    EXPECT_EQ(t1, 100);
    EXPECT_EQ(v1, 50000.0f);
    EXPECT_EQ(u1, 0);
    EXPECT_EQ(t2, 255);
    // A missing scale factor leaves the surface type known and sets only the undefined flag u1.
    s.u8(4, 24, 255);
    fixed_surfaces(s.table(), &t1, &v1, &u1, &t2, &v2, &u2);
    EXPECT_EQ(t1, 100);
    EXPECT_EQ(u1, 1);
    // An unsupported template warns and reports type 255, no surface, while 254 below is accepted
    // without a message.
    s.u16(4, 8, 48);
    testing::internal::CaptureStderr();
    fixed_surfaces(s.table(), &t1, &v1, &u1, &t2, &v2, &u2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "levels: product definition template #48 not supported\n");
    EXPECT_EQ(t1, 255);
    s.u16(4, 8, 254);
    testing::internal::CaptureStderr();
    fixed_surfaces(s.table(), &t1, &v1, &u1, &t2, &v2, &u2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    FakeField c;
    c.resize(5, 47);
    c.u16(5, 10, 2);
    c.u8(5, 21, 0);
    // 2 in octet 23 announces a primary and a secondary missing value, and 0 in octet 21 says they
    // are stored as floats. The second has all bits set, which is a NaN, so it must come back as
    // 9.999e20.
    c.u8(5, 23, 2);
    c.f32(5, 24, 9999.0f);
    c.u32(5, 28, 0xffffffffu);
    float first = 0, second = 0;
    EXPECT_EQ(sub_missing_values(c.table(), &first, &second), 2);
    EXPECT_EQ(first, 9999.0f);
    EXPECT_EQ(second, 9.999e20f);
    // Simple packing, template 0, has no substitutes for missing values, so the same octets now
    // count for nothing.
    c.u16(5, 10, 0);
    EXPECT_EQ(sub_missing_values(c.table(), &first, &second), 0);

    int y, mo, d, h, mi, se;
    FakeField p;
    // Template 15 has no end time of a statistical period: the result is 1 and the outputs are set
    // to zero.
    p.u16(4, 8, 15);
    EXPECT_EQ(stat_proc_verf_time(p.table(), &y, &mo, &d, &h, &mi, &se), 1);
    EXPECT_EQ(y + mo + d + h + mi + se, 0);
}

TEST(Grib2Texts, AddTime) {
    // The units are GRIB codes: 1 hour, 2 day, 3 month, 12 twelve hours, 13 second. 20 h plus 30 h
    // is 50 h, two days and 2 h later, which crosses the year. January 31 plus a month is cut to
    // February 28. An unknown unit gives result 1, a negative amount result 0, and both leave the
    // date as it was.
    struct Case {
        int date[6];
        int amount, unit;
        int expected[6];
        int result;
    } cases[] = {
        {{2023, 12, 31, 20, 0, 0}, 30, 1, {2024, 1, 2, 2, 0, 0}, 0},
        {{2024, 2, 28, 0, 0, 0}, 1, 2, {2024, 2, 29, 0, 0, 0}, 0},
        {{2023, 1, 31, 0, 0, 0}, 1, 3, {2023, 2, 28, 0, 0, 0}, 0},
        {{2023, 12, 31, 23, 59, 30}, 45, 13, {2024, 1, 1, 0, 0, 15}, 0},
        {{2024, 3, 1, 6, 0, 0}, 2, 12, {2024, 3, 2, 6, 0, 0}, 0},
        {{2024, 3, 1, 0, 0, 0}, 9, 9, {2024, 3, 1, 0, 0, 0}, 1},
        {{2024, 3, 1, 0, 0, 0}, -1, 1, {2024, 3, 1, 0, 0, 0}, 0},
    };
    for (Case& c : cases) {
        int t[6];
        std::copy(c.date, c.date + 6, t);
        testing::internal::CaptureStderr();
        int r = add_time(&t[0], &t[1], &t[2], &t[3], &t[4], &t[5], c.amount, c.unit);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(std::vector<int>(t, t + 6), std::vector<int>(c.expected, c.expected + 6));
        if (c.result) {
            EXPECT_EQ(err, "add_time: undefined time unit 9\n");
        }
    }
}

TEST(Grib2Texts, ReferenceTimeTextAndWarningOnce) {
    FakeField f;
    EXPECT_EQ(text(f_t, f), "d=2024010200");
    // Code 2 says that the reference time is itself the verifying time, which is what the warning
    // reports.
    f.u8(1, 12, 2);
    int t[6];
    testing::internal::CaptureStderr();
    // Two calls must give one warning, so it is remembered between calls for the whole process;
    // the text appears here only if nothing has triggered it before.
    verftime(f.table(), &t[0], &t[1], &t[2], &t[3], &t[4], &t[5]);
    verftime(f.table(), &t[0], &t[1], &t[2], &t[3], &t[4], &t[5]);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Warning: rt == vt (CodeTable 1.2)\n");
}
