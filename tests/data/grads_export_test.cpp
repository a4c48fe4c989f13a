// Grids exported as GrADS data sets open in GrADS and in our reader with the same values.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "data/grads_export.h"
#include "data/read_grads.h"
#include "grads_oracle_support.h"

namespace {

// An existing directory makes mkdir fail, and that result is dropped, so a second run writes into
// the same place over the old files.
std::string temp_dir(const char* name) {
    std::string d = testing::TempDir() + "/" + name;
    mkdir(d.c_str(), 0755);
    return d;
}

std::string read_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A 0.125-degree grid from 110 to 110.5 E, rows stored north to south from 40.25 to 40 N.
micaps_data4 fine_grid(int forecast_hour) {
    micaps_data4 g;
    snprintf(g.description, sizeof g.description, "fine grid");
    g.year = 2013;
    g.month = 12;
    g.day = 31;
    g.hour = 20;
    g.forecast_hour = forecast_hour;
    g.level = 500;
    g.nx = 5;
    g.ny = 3;
    g.lon_start = 110;
    g.lon_step = 0.125;
    g.lon_end = 110.5;
    g.lat_start = 40.25;
    g.lat_step = -0.125;
    g.lat_end = 40;
    // Five columns by three rows; the values grow by one a cell, so a value tells its index.
    double* v = static_cast<double*>(malloc(sizeof(double) * 15));
    for (int i = 0; i < 15; ++i) v[i] = 5000 + i;
    // Index 7 is row 1, column 2, that is 40.125 N, 110.25 E. As the centre cell it stays at index
    // 7 when the rows are turned over.
    v[7] = micaps_data4::undef;
    g.set_gridPtr(v);
    g.contour_first = 5000;
    g.contour_interval = 4;
    g.contour_last = 5016;
    return g;
}

}  // namespace

TEST(GradsExport, ScalarGridReadsBackInGradsAndOurReader) {
    const std::string dir = temp_dir("export");
    const std::string ctl = dir + "/z500.ctl";
    // 20:00 on 31 December plus 6 hours is 02:00 on 1 January 2014, so the exported time has to
    // carry into the day, month and year.
    micaps_data4 g = fine_grid(6);
    ASSERT_EQ(convert_datatype4_gxgrid(ctl.c_str(), g), 0);
    const std::string text = read_text(ctl);
    EXPECT_NE(text.find("DSET ^z500.dat\n"), std::string::npos);
    // A GrADS linear axis has to rise, so the start is the southern edge and the step turns
    // positive.
    EXPECT_NE(text.find("YDEF 3 LINEAR 40.000000 0.125000\n"), std::string::npos);
    EXPECT_NE(text.find("TDEF 1 LINEAR 02z01jan2014  6hr\n"), std::string::npos);
    EXPECT_NE(read_text(dir + "/z500.gs").find("'open z500'"), std::string::npos);

    UniversalModel m;
    ASSERT_EQ(read_grads(ctl.c_str(), m, false), 0);
    const micaps_data4* back = m.FindGridField(1, 100, 0, 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->lat_start, 40.0);
    EXPECT_EQ(back->lon_step, 0.125);
    // Rows come back south to north: the stored last row first.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(back->gridPtr()[r * 5 + c], g.gridPtr()[(2 - r) * 5 + c]) << r << " " << c;
    // The loop above shows only that both sides agree; this pins the missing value itself.
    EXPECT_EQ(back->gridPtr()[7], 9999.0);

    if (!grads_available()) GTEST_SKIP() << "grads binary not installed: values not compared";
    // The first point is the north-east corner, stored index 4 and so 5000 + 4; the second is the
    // missing centre cell.
    std::vector<double> peer = grads_values(ctl, {"set lon 110.5", "set lat 40.25", "d height",
                                                  "set lon 110.25", "set lat 40.125", "d height"});
    ASSERT_EQ(peer.size(), 2u);
    EXPECT_EQ(peer[0], 5004.0);
    EXPECT_EQ(peer[1], -9.99e8);  // GrADS prints missing cells as its own undef
}

TEST(GradsExport, WindGridAndIncrements) {
    const std::string dir = temp_dir("wind");
    micaps_data11 w;
    snprintf(w.description, sizeof w.description, "wind");
    w.year = 2013;
    w.month = 7;
    w.day = 1;
    w.hour = 0;
    // 120 hours is a whole number of days, and the time increment checked below is 5dy rather than
    // 120hr.
    w.forecast_hour = 120;
    w.level = 850;
    w.nx = 2;
    w.ny = 2;
    w.lon_start = 100;
    w.lon_step = 0.25;
    w.lon_end = 100.25;
    w.lat_start = 20;
    w.lat_step = 0.25;
    w.lat_end = 20.25;
    double* u = static_cast<double*>(malloc(sizeof(double) * 4));
    double* v = static_cast<double*>(malloc(sizeof(double) * 4));
    // u runs from 0 to 3 and v from 10 to 13, so a mix-up of the two components shows in the
    // values.
    for (int i = 0; i < 4; ++i) u[i] = i, v[i] = 10 + i;
    w.set_gridPtrU(u);
    w.set_gridPtrV(v);
    const std::string path = dir + "/uv";  // no ".ctl": the path itself is the descriptor
    ASSERT_EQ(convert_datatype11_gxgrid(path.c_str(), w), 0);
    const std::string text = read_text(path);
    EXPECT_NE(text.find("DSET ^uv.dat\n"), std::string::npos);
    EXPECT_NE(text.find("XDEF 2 LINEAR 100.000000 0.250000\n"), std::string::npos);
    EXPECT_NE(text.find(" 5dy\n"), std::string::npos);
    UniversalModel m;
    ASSERT_EQ(read_grads(path.c_str(), m, false), 0);
    // The v component reads back under id 47. Latitude already rises here, so index 3 stays the
    // north-east corner, 10 + 3.
    const micaps_data4* vg = m.FindGridField(47, 100, 0, 0);
    ASSERT_NE(vg, nullptr);
    EXPECT_EQ(vg->gridPtr()[3], 13.0);

    // A forecast hour of 0 gives no step to export, and an increment of zero makes no time axis,
    // so 1hr is expected.
    micaps_data4 g = fine_grid(0);
    // The upper-case extension is cut off too: the script is f0.gs.
    ASSERT_EQ(convert_datatype4_gxgrid((dir + "/f0.CTL").c_str(), g), 0);
    EXPECT_NE(read_text(dir + "/f0.CTL").find("20z31dec2013 1hr\n"), std::string::npos);
    EXPECT_NE(read_text(dir + "/f0.gs").find("'set cint 4.000000'"), std::string::npos);

    testing::internal::CaptureStderr();
    // A name of 304 characters is longer than common file systems allow.
    EXPECT_EQ(convert_datatype4_gxgrid((dir + "/" + std::string(300, 'a') + ".ctl").c_str(), g),
              -1);
    EXPECT_EQ(convert_datatype4_gxgrid("/nonexistent/dir/x.ctl", g), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Fail to open files."),
              std::string::npos);
}
