/*
 * Checks a thumbnail's title and picture through the calls logged by a recording toolkit. The
 * thumbnail keeps its own pixels, turned upright and made opaque, and makes a new texture from
 * them when the toolkit or projection changes.
 */
#include <gtest/gtest.h>

#include <string>

#include "graphics/mGraphicImage2D.h"
#include "graphics/mGraphicSubImage.h"
#include "graphics/mGraphicThumbnail.h"
#include "mgral/mgral.h"
#include "support/mgral_recording.h"

namespace {

// The recorder must be in place before a thumbnail is made, since the constructor already creates
// the texture.
class Thumbnail : public ::testing::Test {
  protected:
    void SetUp() override {
        rec = mgral_recording::install();
        mgral::setDimension(0);
        mgral::setupProjectionViewport(800, 600);
        mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
    }
    void TearDown() override { mgral::uninit(); }
    mgral_recording* rec = nullptr;
};

TEST_F(Thumbnail, PictureOfThePixelCopyRenewedForEachToolkitAndProjection) {
    // Two rows: the caller's first row red, its second blue; alpha 0 as read back.
    unsigned char px[2 * 2 * 4] = {255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0};
    mGraphicThumbnail t("view", px, 2, 2, 10, 20, 210, 170);
    const mGraphicImage2D* picture = t.picture_image();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->placement(), 3);
    EXPECT_FLOAT_EQ(picture->x0, 10);
    EXPECT_FLOAT_EQ(picture->y1, 170);
    ASSERT_NE(picture->pixel_data(), nullptr);
    const std::vector<unsigned char>& shown = *picture->pixel_data();
    ASSERT_GE(shown.size(), 16u);
    // Byte 2 is the blue of the first pixel shown. Byte 8 starts the second row, two pixels of
    // four bytes further on, and is its red.
    EXPECT_EQ(shown[2], 255);  // the caller's first row shows last: blue on top
    EXPECT_EQ(shown[8], 255);
    EXPECT_EQ(shown[3], 255);  // opaque
    const unsigned int texture = picture->GetSubImage(0).texture_id();
    EXPECT_NE(texture, 0u);

    rec->clear();
    t.Draw();
    EXPECT_EQ(rec->last("drawString")->text, "view");
    const mgral_recorded_call* quad = rec->last("drawTexture");
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->args[0], texture);

    // The log was cleared before Draw, so a count of one also shows that drawing by itself uploads
    // nothing.
    t.GenBatchList();
    // The picture is asked for anew after each renewal instead of using the earlier pointer, which
    // may no longer be valid.
    ASSERT_NE(t.picture_image(), nullptr);
    EXPECT_EQ(rec->count("generateTexture"), 1);  // uploaded again
    rec->clear();
    t.OnProjChange();
    EXPECT_EQ(rec->count("generateTexture"), 1);
    EXPECT_NE(t.picture_image()->GetSubImage(0).texture_id(), 0u);
}

// 127 characters are kept whole and longer titles are cut there. Without pixels there is no
// picture, and Draw leaves out the title as well.
TEST_F(Thumbnail, TitlesUpTo127CharactersAndNoPictureWithoutPixels) {
    const std::string long_title(127, 'a');
    unsigned char px[4] = {1, 2, 3, 0};
    mGraphicThumbnail whole(long_title.c_str(), px, 1, 1, 0, 0, 10, 10);
    EXPECT_EQ(whole.name(), long_title);
    mGraphicThumbnail cut(std::string(200, 'b').c_str(), px, 1, 1, 0, 0, 10, 10);
    EXPECT_EQ(cut.name(), std::string(127, 'b'));
    mGraphicThumbnail empty("none", nullptr, 4, 4, 0, 0, 10, 10);
    EXPECT_EQ(empty.picture_image(), nullptr);
    rec->clear();
    empty.Draw();
    EXPECT_TRUE(rec->calls.empty());
}

}  // namespace
