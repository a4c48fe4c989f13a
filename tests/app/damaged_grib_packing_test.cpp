// A thousand damaged versions of one real GRIB2 message in every packing ecCodes reads, opened
// as File > Open opens them: before the packing check, of the spatially differenced message
// 134 ended the process, of complex packing 104, JPEG 2000 14, PNG 21 and CCSDS 9.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

#include "app/fileDispatch.h"
#include "graphics/graphicsLayerManager.h"
#include "grib_damage_support.h"
#include "map/core/mMapProjection.h"

TEST(DamagedGribPackingSweep, EveryVersionOpensOrIsRefused) {
    hMP = GetMP(5, 400, 300, 110, 0, 0.1f);
    for (const char* packing : kGribPackings) {
        SCOPED_TRACE(packing);
        const std::string work = testing::TempDir() + "packing_sweep_" + packing;
        const std::string message = gfs_message(packing, work);
        if (message.empty()) GTEST_SKIP() << "python-grib-doc is not installed";
        std::mt19937 random(84);
        const std::string path = work + "_damaged.grib2";
        int opened = 0, refused = 0;
        testing::internal::CaptureStderr();
        for (int i = 0; i < 1000; ++i) {
            std::ofstream(path, std::ios::binary) << damaged_packing(message, random);
            const OpenedFile file = open_data_file(path.c_str(), true);
            if (file.ok) ++opened;
            else if (!file.reason.empty()) ++refused;
            gl_man.remove_all_layers();
        }
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(opened + refused, 1000) << "refused without a reason";
        EXPECT_GT(refused, 0);
        EXPECT_GT(opened, 0);
    }
    ReleaseMP(hMP);
    hMP = -1;
}
