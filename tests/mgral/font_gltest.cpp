// The glyph layer and the atlas fonts on their own: library sharing, the
// glyph cache, sizes, and how atlases fill.
#include <string>

#include "backend_fixture.h"
#include "mgral/opengl3/FTOGLTextureFont.h"
#include "mgral/opengl3/FTOGLTextureGlyph.h"
#include "mgral/opengl3/mgralGlyphContainer.h"
#include "text_support.h"

namespace {

class FontTest : public BackendTest {
  protected:
    void SetUp() override {
        BackendTest::SetUp();
        mgral::foregroundColor3f(0, 0, 0);
    }
    // Draws with a font of our own through the backend's text step.
    QImage drawWith(FTOGLTextureFont* f, const wchar_t* text) {
        clear(1, 1, 1);
        FTOGLTextureFont* kept = tk->swapFont(2, f);
        mgral::setFont(2);
        mgral::drawString(text, 20, 60, 0, 0, 0, 1, 1);
        tk->swapFont(2, kept);
        return frame();
    }
};

}  // namespace

TEST_F(FontTest, DestroyingOneFontLeavesAnotherUsable) {
    const std::string path = textFontPath();
    const QImage reference = drawWith(tk->font(2), L"Hg");
    FTOGLTextureFont* a = new FTOGLTextureFont(path.c_str(), tk->batchListBuilder());
    FTOGLTextureFont* b = new FTOGLTextureFont(path.c_str(), tk->batchListBuilder());
    ASSERT_TRUE(a->SetCharSize(16, 96, 96));
    ASSERT_TRUE(b->SetCharSize(16, 96, 96));
    EXPECT_EQ(mgralFont::ftLibraryUsers, 4);  // with the backend's two
    drawWith(a, L"H");
    delete a;
    EXPECT_NE(mgralFont::ftLibrary, nullptr);
    EXPECT_EQ(drawWith(b, L"Hg"), reference);
    delete b;
    mgral::uninit();
    tk = nullptr;
    EXPECT_EQ(mgralFont::ftLibrary, nullptr);  // the last font shut the library down
    EXPECT_EQ(mgralFont::ftLibraryUsers, 0);
}

TEST_F(FontTest, MissingOrBadFileLeavesAFontWithoutFace) {
    struct Case {
        std::string path, message;
    } cases[] = {
        {"/nonexistent/GothicNeo.ttf", "the font file could not be opened or read\n"},
        {std::string(TALVIX_SOURCE_DIR) + "/CMakeLists.txt",
         "the font file could be opened and read, but it appears that its font format is "
         "unsupported\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        FTOGLTextureFont f(c.path.c_str(), tk->batchListBuilder());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        EXPECT_FALSE(f.HasFace());
        EXPECT_EQ(f.glyphCount, 0);
        EXPECT_FALSE(f.SetCharSize(16, 96, 96));
        f.Render(L"Hg");  // nothing to draw, no crash
    }
}

TEST_F(FontTest, SizeChangesDropAtlasesAndGlyphs) {
    FTOGLTextureFont f(textFontPath().c_str(), tk->batchListBuilder());
    ASSERT_TRUE(f.SetCharSize(16, 96, 96));
    drawWith(&f, L"Hg ");
    ASSERT_EQ(f.Glyphs()->GlyphCount(), 3);
    ASSERT_EQ(f.textureList.size(), 1u);
    const unsigned int list = static_cast<FTOGLGlyph*>(f.Glyphs()->FindGlyph('H'))->ListId();
    ASSERT_NE(tk->batchListBuilder()->list(list), nullptr);
    // A space has a list with an empty rectangle, and an advance.
    auto* space = static_cast<FTOGLTextureGlyph*>(f.Glyphs()->FindGlyph(' '));
    ASSERT_NE(space, nullptr);
    EXPECT_NE(space->ListId(), 0u);
    EXPECT_EQ(space->bitmapWidth * space->bitmapHeight, 0);
    EXPECT_GT(space->advance.x, 2.0f);
    // The same size again still empties the cache.
    ASSERT_TRUE(f.SetCharSize(16, 96, 96));
    EXPECT_EQ(f.Glyphs()->GlyphCount(), 0);
    EXPECT_TRUE(f.textureList.empty());
    EXPECT_EQ(tk->batchListBuilder()->list(list), nullptr);
    EXPECT_EQ(f.Glyphs()->FindGlyph('H'), nullptr);
    drawWith(&f, L"H");
    EXPECT_EQ(f.textureList.size(), 1u);
    auto* h = static_cast<FTOGLTextureGlyph*>(f.Glyphs()->FindGlyph('H'));
    EXPECT_FLOAT_EQ(h->texTopLeft.x * f.textureWidth, 3.0f);  // a fresh atlas, at the gap
    EXPECT_FLOAT_EQ(h->texTopLeft.y * f.textureHeight, 3.0f);
}

TEST_F(FontTest, AtlasSizeRule) {
    FTOGLTextureFont f(textFontPath().c_str(), tk->batchListBuilder());
    struct Case {
        int glyphs, remaining, cellW, cellH, max, width, height;
    } cases[] = {
        {10000, 10000, 25, 25, 8192, 8192, 1024},  // 327 a row, 31 rows
        {10000, 164, 25, 25, 8192, 8192, 1024},    // 164 * 25 + 6 > 4096
        {10000, 163, 25, 25, 8192, 4096, 2048},    // 163 a row: 62 rows
        {100, 0, 25, 25, 8192, 32, 4096},          // none left: sized for one
        {100, -7, 0, 0, 8192, 8, 64},              // no cell: one pixel
        {100, 100, 9000, 9000, 4096, 4096, 4096},  // a cell larger than any atlas
    };
    for (const Case& c : cases) {
        f.glyphCount = c.glyphs;
        f.remainingGlyphs = c.remaining;
        f.glyphWidth = c.cellW;
        f.glyphHeight = c.cellH;
        f.maxTextureSize = c.max;
        f.CalculateTextureSize();
        EXPECT_EQ(f.textureWidth, c.width) << c.glyphs << " " << c.remaining << " " << c.cellW;
        EXPECT_EQ(f.textureHeight, c.height) << c.glyphs << " " << c.remaining << " " << c.cellW;
    }
}

TEST_F(FontTest, SmallAtlasesFillRowByRowAndDrawTheSameText) {
    const wchar_t* text = L"Hg ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    FTOGLTextureFont big(textFontPath().c_str(), tk->batchListBuilder());
    ASSERT_TRUE(big.SetCharSize(16, 96, 96));
    const QImage reference = drawWith(&big, text);
    // Atlases of 64 x 64 texels hold a couple of rows each.
    FTOGLTextureFont small(textFontPath().c_str(), tk->batchListBuilder());
    ASSERT_TRUE(small.SetCharSize(16, 96, 96));
    small.maxTextureSize = 64;
    EXPECT_EQ(mismatches(drawWith(&small, text), reference, 2), 0);
    EXPECT_GT(small.textureList.size(), 3u);
    EXPECT_EQ(small.textureWidth, 64);
    EXPECT_EQ(small.textureHeight, 64);
    // Every glyph lies inside its atlas, rows glyph-height apart from the gap.
    int rowStarts = 0;
    for (const wchar_t* p = text; *p; ++p) {
        auto* g = static_cast<FTOGLTextureGlyph*>(small.Glyphs()->FindGlyph(*p));
        ASSERT_NE(g, nullptr);
        const float x = g->texTopLeft.x * 64, y = g->texTopLeft.y * 64;
        EXPECT_LE(g->texBottomRight.x, 1.0f);
        EXPECT_LE(g->texBottomRight.y, 1.0f);
        if (x == 3.0f) ++rowStarts;
        EXPECT_EQ((static_cast<int>(y) - 3) % small.glyphHeight, 0) << y;
    }
    EXPECT_GT(rowStarts, 3);
    // A face too large for any atlas: glyphs keep their advances, nothing is written.
    FTOGLTextureFont huge(textFontPath().c_str(), tk->batchListBuilder());
    ASSERT_TRUE(huge.SetCharSize(200, 96, 96));
    huge.maxTextureSize = 64;
    testing::internal::CaptureStderr();
    drawWith(&huge, L"HHHH");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(huge.textureList.size(), 1u);
    EXPECT_GT(huge.Glyphs()->FindGlyph('H')->advance.x, 100.0f);
}

TEST_F(FontTest, GlyphMapPagesAndMissingCharacters) {
    FTOGLTextureFont* f = tk->font(2);
    mgral::drawString(L"\u4e2d", 20, 60, 0, 0, 0, 1, 1);
    EXPECT_TRUE(f->Glyphs()->charMap().hasPage(0x4e));
    EXPECT_FALSE(f->Glyphs()->charMap().hasPage(0));
    EXPECT_EQ(f->Glyphs()->FindGlyph(L'A'), nullptr);
    // Two characters the face lacks share its missing-character glyph, one object each.
    mgral::drawString(L"\uE000\uE001", 20, 60, 0, 0, 0, 1, 1);
    EXPECT_NE(f->Glyphs()->FindGlyph(0xE000), nullptr);
    EXPECT_NE(f->Glyphs()->FindGlyph(0xE000), f->Glyphs()->FindGlyph(0xE001));
    EXPECT_EQ(f->Glyphs()->GetGlyphIndex(0xE000), 0u);
    EXPECT_EQ(f->Glyphs()->CalcKernAdvance(0, 5).x, 0.0f);
}
