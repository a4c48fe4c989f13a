// Texts on the flat map: where the ink lies, alignment, rotation, the state
// left behind, and the glyph cache.
#include <cmath>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <string>

#include "backend_fixture.h"
#include "mgral/opengl3/FTOGLTextureFont.h"
#include "mgral/opengl3/glBatchList.h"
#include "mgral/opengl3/mgralGlyphContainer.h"
#include "text_support.h"
#include "util/mSystem.h"

namespace {

// "Beijing" in GBK, as station files hold it.
const std::string kBeijingGbk = "\xB1\xB1\xBE\xA9";

// Draws in black and takes as ink whatever differs from white, so a test that measures two
// drawings has to clear to white between them.
class TextTest : public BackendTest {
  protected:
    void SetUp() override {
        BackendTest::SetUp();
        mgral::foregroundColor3f(0, 0, 0);
    }
    PixelBox ink() { return inkBox(frame(), 255, 255, 255); }
};

// Allows one pixel at each edge. It serves the comparisons with boxes computed from FreeType; two
// drawings of the same text are compared exactly instead.
void expectBox(const PixelBox& got, const PixelBox& want, const std::string& what) {
    EXPECT_NEAR(got.x0, want.x0, 1) << what;
    EXPECT_NEAR(got.y0, want.y0, 1) << what;
    EXPECT_NEAR(got.x1, want.x1, 1) << what;
    EXPECT_NEAR(got.y1, want.y1, 1) << what;
}

}  // namespace

TEST_F(TextTest, InkLiesWhereFreeTypePutsIt) {
    // The station file's bytes take the callers' road to wide text.
    wchar_t* wide = nullptr;
    // GBK takes two bytes for each of these characters, so four bytes become 2 wide characters,
    // the count returned.
    ASSERT_EQ(ConvertStringA2W(kBeijingGbk.c_str(), &wide), 2);
    const std::wstring beijing = wide;
    // The converted buffer belongs to the caller and is released with free, so its text is copied
    // first.
    std::free(wide);
    ASSERT_EQ(beijing, std::wstring(L"\u5317\u4eac"));
    ASSERT_EQ(fromGbk(kBeijingGbk), beijing);
    struct Case {
        std::wstring text;
        // Slot 2 is the 16 point font and slot 5 the 32 point one.
        int slot, points;
    } cases[] = {{L"Hg", 2, 16}, {L"Hg", 5, 32}, {beijing, 2, 16}, {beijing, 5, 32}};
    for (const Case& c : cases) {
        clear(1, 1, 1);
        mgral::setFont(c.slot);
        mgral::drawString(c.text.c_str(), 40, 70, 0, 0, 0, 1, 1);
        PixelBox want = freetypeInkBox(c.text, c.points);
        // FreeType's box is relative to the start of the baseline with y running down, so glyph
        // tops are negative. Adding the anchor (40, 70) turns it into frame pixels.
        want = {40 + want.x0, 70 + want.y0, 40 + want.x1, 70 + want.y1};
        const std::string what = QString::fromStdWString(c.text).toStdString() + " at " +
                                 std::to_string(c.points) + " points";
        // An empty box would mean that FreeType found no glyphs, and the comparison would prove
        // nothing.
        ASSERT_FALSE(want.empty()) << what;
        expectBox(ink(), want, what);
        gltest_save_png(frame(),
                        "text_ink_" + std::to_string(c.points) + "_" + std::to_string(c.text[0]));
    }
}

TEST_F(TextTest, OffsetsCountCharactersAndLinesOfTheFont) {
    // dx -0.5 on six characters: 24 view units left in the small font, 48 in
    // the large one; dy 1: 10 or 20 units down.
    struct Case {
        int slot;
        float dx, dy;
        // A negative dx counts in widths of the whole text, a positive one in single characters.
        // In slot 2, with 8 units to a character, dx -1 moves the six letters 48 to the left, but
        // dx 1 moves them just 8 to the right.
        int shiftX, shiftY;
    } cases[] = {{2, -0.5f, 0, -24, 0}, {5, -0.5f, 0, -48, 0}, {2, 0, 1, 0, 10},
                 {5, 0, 1, 0, 20},      {2, 1, 0, 8, 0},       {2, -1, 0, -48, 0}};
    for (const Case& c : cases) {
        mgral::setFont(c.slot);
        clear(1, 1, 1);
        // Small glyphs keep both texts inside the frame; offsets do not scale.
        mgral::drawString("HHHHHH", 60, 50, 0, 0, 0, 0.4f, 1);
        const PixelBox base = ink();
        clear(1, 1, 1);
        mgral::drawString("HHHHHH", 60, 50, c.dx, c.dy, 0, 0.4f, 1);
        const PixelBox moved = ink();
        ASSERT_FALSE(base.empty());
        // The shifts are whole pixels, so the glyphs fall on the pixel grid in the same way and
        // the boxes can be compared without tolerance.
        EXPECT_EQ(moved.x0 - base.x0, c.shiftX) << c.slot << " " << c.dx << " " << c.dy;
        EXPECT_EQ(moved.y0 - base.y0, c.shiftY) << c.slot << " " << c.dx << " " << c.dy;
        EXPECT_EQ(moved.width(), base.width());
    }
}

TEST_F(TextTest, AnchorFollowsTheModelTransformButGlyphsKeepTheirSize) {
    mgral::drawString("Hg", 20, 30, 0, 0, 0, 1, 1);
    const PixelBox plain = ink();
    clear(1, 1, 1);
    mgral::setupModelView(10, 5, 2, 2);  // (20, 30) -> (50, 65)
    mgral::drawString("Hg", 20, 30, 0, 0, 0, 1, 1);
    const PixelBox zoomed = ink();
    // The ink moves as the anchor does, by 50 - 20 = 30 and 65 - 30 = 35. Had the zoom reached the
    // glyphs, the box would be twice as large.
    EXPECT_EQ(zoomed.x0 - plain.x0, 30);
    EXPECT_EQ(zoomed.y0 - plain.y0, 35);
    EXPECT_EQ(zoomed.width(), plain.width());
    EXPECT_EQ(zoomed.height(), plain.height());
    // The scale argument does size the glyphs.
    clear(1, 1, 1);
    // Back to the identity, so that the scale argument is the one thing that can enlarge the text.
    mgral::setupModelView(0, 0, 1, 1);
    mgral::drawString("Hg", 20, 60, 0, 0, 0, 2, 1);
    PixelBox want = freetypeInkBox(L"Hg", 16);
    // The scale works from the anchor: distances within the text double while (20, 60) stays in
    // place.
    want = {20 + 2 * want.x0, 60 + 2 * want.y0, 20 + 2 * want.x1, 60 + 2 * want.y1};
    expectBox(ink(), want, "scale 2");
}

TEST_F(TextTest, RotationTurnsTheBaselineClockwise) {
    const float advance = freetypeAdvance(L"HHHH", 16);
    const PixelBox h = freetypeInkBox(L"H", 16);
    // 90 degrees: the text runs down from the anchor, its top to the right.
    mgral::drawString("HHHH", 80, 20, 0, 0, 90, 1, 1);
    PixelBox down = ink();
    // A quarter turn clockwise maps the text's x to screen y, and its upward direction to screen
    // right. The left bearing h.x0 therefore appears below the anchor, and the negative top h.y0
    // becomes 80 - h.y0.
    EXPECT_NEAR(down.y0, 20 + h.x0, 1);
    // The advance reaches to the end of the last letter's cell, beyond its ink, so this end gets a
    // wider tolerance.
    EXPECT_NEAR(down.y1, 20 + advance - 1, 2);
    EXPECT_NEAR(down.x1, 80 - h.y0, 1);  // glyph tops lie right of the anchor
    EXPECT_NEAR(down.x0, 80, 1);
    // -90 degrees: upwards, tops to the left.
    clear(1, 1, 1);
    mgral::drawString("HHHH", 80, 100, 0, 0, -90, 1, 1);
    PixelBox up = ink();
    // The other way round the signs swap: the text starts h.x0 above the anchor, and the tops lie
    // at 80 + h.y0, left of it.
    EXPECT_NEAR(up.y1, 100 - h.x0, 1);
    EXPECT_NEAR(up.y0, 100 - advance + 1, 2);
    EXPECT_NEAR(up.x0, 80 + h.y0, 1);
    gltest_save_png(frame(), "text_rotated_up");
}

TEST_F(TextTest, NarrowBytesAreLatin1Codes) {
    // Where char is signed, byte 0xE9 reads as -23. It has to be widened as an unsigned value to
    // become code 233; a negative code would be skipped and the letters lost.
    mgral::drawString("\xE9t\xE9", 30, 60, 0, 0, 0, 1, 1);
    const QImage narrow = frame();
    clear(1, 1, 1);
    mgral::drawString(L"\u00E9t\u00E9", 30, 60, 0, 0, 0, 1, 1);
    EXPECT_EQ(frame(), narrow);
    EXPECT_GT(inkCount(narrow, 255, 255, 255), 20);
    // Byte 0xE9 is code 233, on the first page of the glyph directory.
    EXPECT_TRUE(tk->font(2)->Glyphs()->charMap().hasPage(0));
    EXPECT_NE(tk->font(2)->Glyphs()->FindGlyph(233), nullptr);
}

TEST_F(TextTest, CodesTheCacheCannotHoldAreSkipped) {
    mgral::drawString(L"AB", 30, 60, 0, 0, 0, 1, 1);
    const QImage plain = frame();
    // Above 0xFFFF (wchar_t is 32 bits here) and negative elements.
    const wchar_t odd[] = {L'A',
                           static_cast<wchar_t>(0x1F600),
                           static_cast<wchar_t>(-5),
                           static_cast<wchar_t>(0x7FFFFFFF),
                           L'B',
                           0};
    clear(1, 1, 1);
    mgral::drawString(odd, 30, 60, 0, 0, 0, 1, 1);
    // Equal frames also show that a skipped code takes no room: B stands directly after A, as in
    // the plain text.
    EXPECT_EQ(frame(), plain);
}

TEST_F(TextTest, RedrawingMakesNoNewGlyphsOrAtlases) {
    FTOGLTextureFont* f = tk->font(2);
    ASSERT_NE(f, nullptr);
    // Glyphs are made when first drawn, so the font starts with none and with no atlas. The counts
    // below rely on nothing having been drawn with it before.
    EXPECT_EQ(f->Glyphs()->GlyphCount(), 0);
    EXPECT_TRUE(f->textureList.empty());
    mgral::drawString("H", 30, 60, 0, 0, 0, 1, 1);
    EXPECT_EQ(f->Glyphs()->GlyphCount(), 1);
    ASSERT_EQ(f->textureList.size(), 1u);
    // Taken after H has been made, so the difference below counts the lists of the later glyphs
    // alone.
    const size_t lists = glBatchListBuilder::allLists.size();
    mgral::drawString("H", 30, 60, 0, 0, 0, 1, 1);
    const std::wstring text = L"Hg " + fromGbk(kBeijingGbk);
    mgral::drawString(text.c_str(), 30, 60, 0, 0, 0, 1, 1);
    const int glyphs = f->Glyphs()->GlyphCount();
    // H, g, the space and the two Chinese characters. H was there already, so four glyphs are new
    // and bring four lists, the space included.
    EXPECT_EQ(glyphs, 5);
    const size_t listsAfter = glBatchListBuilder::allLists.size();
    EXPECT_EQ(listsAfter - lists, 4u);
    mgral::drawString(text.c_str(), 30, 60, 0, 0, 0, 1, 1);
    EXPECT_EQ(f->Glyphs()->GlyphCount(), glyphs);
    // The second drawing of the same text finds its glyphs in the cache and adds neither glyphs
    // nor lists.
    EXPECT_EQ(glBatchListBuilder::allLists.size(), listsAfter);
    EXPECT_EQ(f->textureList.size(), 1u);
}

TEST_F(TextTest, TextLeavesStackShaderAndListAsItFoundThem) {
    mRender::mRenderMatrixStack& s = tk->matrixStack();
    mgral::setupModelView(3, 4, 2, 2);
    const mRender::mMatrix4x4<float> top = s.top();
    const int depth = s.depth();
    // Kept as a copy, because the text puts its own matrices into the uniforms while it draws.
    const mRender::mMatrix4x4<float> mvp = tk->uniforms().mvpMatrix;
    // A recording in progress is not touched by the glyphs made meanwhile.
    unsigned int list = mgral::newBatchList();
    // New glyphs record lists of their own. The caller's open list has to be current again
    // afterwards, and with no items added, or the caller would go on recording into the wrong
    // list.
    glBatchList* current = tk->batchListBuilder()->currentList();
    mgral::drawString(L"new glyphs", 10, 50, 0, 0, 0, 1, 1);
    EXPECT_EQ(tk->batchListBuilder()->currentList(), current);
    EXPECT_EQ(current->itemCount, 0);
    mgral::endBatchList();
    mgral::deleteBatchLists(list, 1);
    EXPECT_EQ(s.depth(), depth);
    // Compared byte by byte: the matrix must be restored from what was saved, not worked back with
    // rounding.
    EXPECT_EQ(std::memcmp(s.top().m, top.m, sizeof top.m), 0);
    EXPECT_EQ(std::memcmp(tk->uniforms().mvpMatrix.m, mvp.m, sizeof mvp.m), 0);
    // Stock shader 1 is the one expected without lighting, 3 the one with it.
    EXPECT_EQ(tk->shaderManager()->currentStockShader(), 1);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    // With lighting on, the lit variant comes back.
    mgral::setLighting(true);
    mgral::drawString("lit", 10, 50, 0, 0, 0, 1, 1);
    EXPECT_EQ(tk->shaderManager()->currentStockShader(), 3);
    mgral::setLighting(false);
    // An empty text draws nothing but still recomputes the matrices.
    clear(1, 1, 1);
    // Zeroed so that the recomputation shows; otherwise the old matrix would still be there and
    // the test would pass without it.
    tk->uniforms().mvpMatrix = mRender::mMatrix4x4<float>::zero();
    mgral::drawString("", 10, 50, 0, 0, 0, 1, 1);
    EXPECT_EQ(std::memcmp(tk->uniforms().mvpMatrix.m, mvp.m, sizeof mvp.m), 0);
    EXPECT_EQ(inkCount(frame(), 255, 255, 255), 0);
}

TEST_F(TextTest, FullMatrixStackDrawsNothingAndKeepsTheCallersMatrix) {
    mRender::mRenderMatrixStack& s = tk->matrixStack();
    // Fills the stack until push() refuses. The matrix set next is then the top entry, the one
    // that the texts must not overwrite.
    while (s.push()) {
    }
    mgral::setupModelView(3, 4, 2, 2);
    const mRender::mMatrix4x4<float> top = s.top();
    const int depth = s.depth();
    mgral::drawString("Hg", 30, 30, 0, 0, 0, 1, 1);
    // The two calls that follow are the box forms, which need the same care as the flat one.
    mgral::setDimension(1);
    mgral::drawString3("Hg", 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1);
    mgral::drawString3ti("Hg", 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1);
    // A text that popped after a refused push would take away the caller's entry, and the depth
    // would be one less.
    EXPECT_EQ(s.depth(), depth);
    EXPECT_EQ(std::memcmp(s.top().m, top.m, sizeof top.m), 0);
    EXPECT_EQ(s.error, mRender::mRenderMatrixStack::kOverflow);
    EXPECT_EQ(inkCount(frame(), 255, 255, 255), 0);
}

TEST_F(TextTest, FontSlotsAndAnEmptySlot) {
    // In these cases requests of 4 and below end at slot 2, and those of 5 and above at slot 5, so
    // a number without a font still gives a usable one.
    struct Case {
        int asked, got;
    } cases[] = {{4, 2}, {5, 5}, {7, 5}, {-3, 2}, {0, 2}, {3, 2}};
    for (const Case& c : cases) {
        mgral::setFont(c.asked);
        EXPECT_EQ(mgral::getFont(), c.got) << c.asked;
    }
    // Only the two text slots hold fonts.
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_EQ(tk->font(slot) != nullptr, slot == 2 || slot == 5) << slot;
}

// A sheet of Latin, digits, Chinese station names and rotated labels, kept as
// a picture for a person to look at and compared with the stored reference
// (same software GL): at most 0.5 % of the pixels may differ by more than 24
// in a channel.
TEST_F(TextTest, SampleSheetMatchesTheReference) {
    // Larger than the fixture's frame, so framebuffer, projection and model view are set up anew
    // to match.
    const int w = 480, h = 240;
    ASSERT_TRUE(gl->bindFramebuffer(w, h));
    mgral::setupProjectionViewport(w, h);
    mgral::setupModelView(0, 0, 1, 1);
    clear(1, 1, 1);
    const std::wstring stations = fromGbk(
        "\xB1\xB1\xBE\xA9\x20\xC9\xCF\xBA\xA3\x20\xB9\xE3\xD6\xDD\x20\xCE\xDA\xC2\xB3\xC4\xBE\xC6"
        "\xEB\x20\xC0\xAD\xC8\xF8\x20\xB9\xFE\xB6\xFB\xB1\xF5");
    mgral::setFont(2);
    mgral::foregroundColor3f(0, 0, 0);
    mgral::drawString("The quick brown fox jumps over the lazy dog.", 10, 24, 0, 0, 0, 1, 1);
    mgral::drawString(L"0123456789  -12.5  +3.7e-2  500 hPa  25\u00B0C", 10, 48, 0, 0, 0, 1, 1);
    mgral::foregroundColor3f(0.8f, 0, 0);
    mgral::drawString(stations.c_str(), 10, 76, 0, 0, 0, 1, 1);
    mgral::setFont(5);
    mgral::foregroundColor3f(0, 0, 0.7f);
    // The text is already wide, so substr counts characters and cannot cut one in half, as it
    // could with GBK bytes.
    mgral::drawString((L"Hg " + stations.substr(0, 5)).c_str(), 10, 120, 0, 0, 0, 1, 1);
    mgral::setFont(2);
    mgral::foregroundColor3f(0, 0.5f, 0);
    mgral::drawString("0.6 scale, centred", 120, 150, -0.5f, 0, 0, 0.6f, 1);
    mgral::foregroundColor3f(0, 0, 0);
    mgral::drawString(L"rotated 30\u00B0", 40, 170, 0, 0, 30, 1, 1);
    mgral::drawString(L"90\u00B0 down", 330, 140, 0, 0, 90, 1, 1);
    mgral::drawString(L"-90\u00B0 up", 360, 230, 0, 0, -90, 1, 1);
    mgral::drawString((L"-45 " + stations.substr(3, 2)).c_str(), 390, 220, 0, 0, -45, 1, 1);
    const QImage sheet = gltest_read_pixels(0, 0, w, h);
    // Saved before the comparison, so the picture exists even if the reference is missing or
    // differs.
    gltest_save_png(sheet, "text_sample_sheet");
    const QString reference =
        QString(TALVIX_SOURCE_DIR) + "/tests/mgral/reference/text_sample_sheet.png";
    QImage expected(reference);
    ASSERT_FALSE(expected.isNull()) << "no reference " << reference.toStdString();
    // Both pictures need the same pixel format before their channels are compared.
    expected = expected.convertToFormat(sheet.format());
    const int bad = mismatches(sheet, expected, 24);
    // 480 * 240 / 200 = 576 pixels may be off.
    EXPECT_LE(bad, w * h / 200)
        << "pixels off the reference; compare test-output/text_sample_sheet.png";
    // Keeps an almost empty sheet from passing against an equally empty reference.
    EXPECT_GT(inkCount(sheet, 255, 255, 255), 3000);
}

// A run of labels in a text batch: the same pixels as drawn glyph by glyph, in the flat view,
// the box and on the globe (turned, with face culling on), in one draw per colour; the cull
// state comes back and texts outside a batch are drawn at once again.
TEST_F(TextTest, TextBatchDrawsTheSamePixelsInADrawPerColour) {
    const int w = 320, h = 240;
    ASSERT_TRUE(gl->bindFramebuffer(w, h));
    mgral::setFont(2);
    // The rotation is a quaternion with its real part last, of about unit length.
    const float turned[4] = {0.1f, 0.3f, 0.05f, 0.948f}, scale[3] = {1, 1, 1}, none[3] = {0, 0, 0};
    auto draw_labels = [&](int dimension) {
        clear(0.3f, 0.5f, 0.7f);
        const char* texts[] = {"5880", "-12", "576"};
        for (int k = 0; k < 3; ++k) {
            // The three labels have three different colours, which is why three draws are expected
            // below. The middle one is partly transparent, so blending in the batch is tested too.
            if (k == 1) mgral::foregroundColor4f(1, 1, 1, 0.8f);
            else mgral::foregroundColor3f(k == 0 ? 0.9f : 0, 0, 0.2f);
            if (dimension == 0) {
                mgral::drawString(texts[k], 40.0f + 80 * k, 60.0f + 50 * k, -0.5f, 0.45f, 0, 1, 1);
            } else {
                const float x = -0.45f + 0.35f * k, y = 0.3f - 0.3f * k;
                // Puts the label on the unit sphere, on the side with positive z. For k = 0 that
                // is the root of 1 - 0.2025 - 0.09, about 0.84; the root stays real for the other
                // two as well.
                const float z = dimension == 2 ? std::sqrt(1 - x * x - y * y) : 0.01f;
                mgral::drawString3ti(texts[k], x, y, z, 0, 0, 0, 0, 0, 0, 40, 1);
            }
        }
    };
    for (int dimension : {0, 1, 2}) {
        SCOPED_TRACE(dimension);
        mgral::setDimension(dimension);
        mgral::setupProjectionViewport(w, h);
        if (dimension == 0) mgral::setupModelView(0, 0, 1, 1);
        else
            mgral::setupModelView3(const_cast<float*>(turned), const_cast<float*>(scale),
                                   const_cast<float*>(none));
        // Noted for each view, since the batch must leave the state as it was, on or off.
        const bool culling = glIsEnabled(GL_CULL_FACE);
        // The counter keeps running, so draws are measured as differences.
        unsigned long start = mgral_opengl3::drawCallCount();
        draw_labels(dimension);
        const unsigned long glyph_draws = mgral_opengl3::drawCallCount() - start;
        const QImage plain = gltest_read_pixels(0, 0, w, h);
        start = mgral_opengl3::drawCallCount();
        mgral::beginTextBatch();
        draw_labels(dimension);
        mgral::endTextBatch();
        EXPECT_EQ(mgral_opengl3::drawCallCount() - start, 3u) << "of " << glyph_draws;
        const QImage batched = gltest_read_pixels(0, 0, w, h);
        gltest_save_png(batched, ("text_batch_" + std::to_string(dimension)).c_str());
        // The clear colour 0.3, 0.5, 0.7 is 77, 128, 179 in bytes. Without a minimum of ink, two
        // blank frames would count as equal.
        EXPECT_GE(inkCount(plain, 77, 128, 179, 24), 150);
        // No pixel may be off by more than 2 in a channel, and at most 40 may differ at all, which
        // leaves room for rounding but not for a shifted glyph.
        EXPECT_LE(mismatches(plain, batched, 2), 0);
        EXPECT_LE(mismatches(plain, batched, 0), 40);
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE), culling);
        // Drawn once more without a batch: the count has to return to that of the first run, or
        // texts would still be held back.
        start = mgral_opengl3::drawCallCount();
        draw_labels(dimension);
        EXPECT_EQ(mgral_opengl3::drawCallCount() - start, glyph_draws);
    }
}

// The boxes of the texts recorded keep out the lines drawn while they are masked, and only
// those: once the mask is lifted, a later mask of other texts leaves the first boxes open.
TEST_F(TextTest, LinesBreakAtTextBoxesOnlyWhileTheyAreMasked) {
    // The same letters at two heights. Both are first drawn alone to measure their boxes, then
    // wiped away.
    auto text = [](float y) { mgral::drawString("HHHHHH", 40, y, 0, 0, 0, 1, 1); };
    text(40);
    const PixelBox first = ink();
    clear(1, 1, 1);
    text(95);
    const PixelBox second = ink();
    clear(1, 1, 1);
    ASSERT_FALSE(first.empty());
    // The texts must be clear of each other, or a line through the first could also be broken by
    // the second.
    ASSERT_LT(first.y1 + 4, second.y0);
    auto line = [](int y, float r, float g, float b) {
        mgral::foregroundColor3f(r, g, b);
        // The half puts the line through the centres of pixel row y, so its colour can be counted
        // in that row.
        tag_mpoint ends[2] = {{0, y + 0.5f, 0}, {float(W), y + 0.5f, 0}};
        mgral::drawGeometricObject(3, ends, 2);
    };
    // The order matters: the text is drawn while boxes are recorded, recording ends, and then the
    // mask stands just while the lines are drawn.
    auto masked = [](float y, const std::function<void()>& lines) {
        mgral::recordTextBoxes(true);
        mgral::drawString("HHHHHH", 40, y, 0, 0, 0, 1, 1);
        mgral::recordTextBoxes(false);
        mgral::maskTextBoxes(true);
        lines();
        mgral::maskTextBoxes(false);
    };
    masked(40, [&] { line(first.y0 + 1, 1, 0, 0); });
    masked(95, [&] {
        // Crosses the first text while the boxes of the second are masked, so it has to run
        // through unbroken.
        line(first.y1 - 2, 0, 0, 1);
        line(second.y0 + 1, 0, 1, 0);
    });
    const QImage img = frame();
    auto count = [&](int y, int x0, int x1, int r, int g, int b) {
        int n = 0;
        for (int x = x0; x < x1; ++x) {
            const QRgb p = img.pixel(x, y);
            // Counts exact matches, so pixels mixed with another colour do not pass as line.
            n += qRed(p) == r && qGreen(p) == g && qBlue(p) == b;
        }
        return n;
    };
    EXPECT_EQ(count(first.y0 + 1, first.x0, first.x1, 255, 0, 0), 0);
    // Of the first.x0 - 4 pixels checked, up to three may be missing. The four next to the box are
    // left out, as the gap may be a little wider than the ink.
    EXPECT_GT(count(first.y0 + 1, 0, first.x0 - 4, 255, 0, 0), first.x0 - 8);
    // The line is drawn after the first text and covers its letters, so the full width must be
    // blue.
    EXPECT_EQ(count(first.y1 - 2, first.x0, first.x1, 0, 0, 255), first.width());
    EXPECT_EQ(count(second.y0 + 1, second.x0, second.x1, 0, 255, 0), 0);
    // A stencil test left on would go on cutting into whatever is drawn next.
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
}
