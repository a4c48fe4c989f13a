/*
 * Measures text in two ways: by scanning the pixels of a QImage, and by asking FreeType where the
 * same text's coverage falls. The three FreeType functions share layout(), which opens the font
 * anew on each call and hands a callback every glyph with its pen position, then a null slot with
 * the final pen. Their lambdas gather a box, texel centres or the advance. If the font can't be
 * opened no callback runs, so the result is an empty box, an empty list or 0.
 */
#include "text_support.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <QTextCodec>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "util/mResource.h"

PixelBox inkBox(const QImage& img, int r, int g, int b, int tol) {
    // Starts inside out, so that the first ink pixel sets all four edges; with no ink it stays
    // that way and empty() is true.
    PixelBox box = {img.width(), img.height(), 0, 0};
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            QRgb c = img.pixel(x, y);
            if (std::abs(qRed(c) - r) <= tol && std::abs(qGreen(c) - g) <= tol &&
                std::abs(qBlue(c) - b) <= tol)
                continue;
            box.x0 = std::min(box.x0, x);
            box.y0 = std::min(box.y0, y);
            // The +1 makes the edge exclusive: a single ink pixel at x 5 gives x0 5, x1 6 and
            // width 1.
            box.x1 = std::max(box.x1, x + 1);
            box.y1 = std::max(box.y1, y + 1);
        }
    return box;
}

int inkCount(const QImage& img, int r, int g, int b, int tol) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            QRgb c = img.pixel(x, y);
            if (std::abs(qRed(c) - r) > tol || std::abs(qGreen(c) - g) > tol ||
                std::abs(qBlue(c) - b) > tol)
                ++n;
        }
    return n;
}

int mismatches(const QImage& a, const QImage& b, int tol) {
    // One more than the pixel count of a, so a size difference can't pass for any real count of
    // mismatches.
    if (a.size() != b.size()) return a.width() * a.height() + 1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > tol || std::abs(qGreen(p) - qGreen(q)) > tol ||
                std::abs(qBlue(p) - qBlue(q)) > tol || std::abs(qAlpha(p) - qAlpha(q)) > tol)
                ++n;
        }
    return n;
}

std::string textFontPath() {
    char path[260];
    absoluteBundleResourcePath("GothicNeo.ttf", nullptr, path);
    return path;
}

namespace {

// Walks the text as FreeType lays it out; calls f(pen x, slot) per glyph.
template <class F>
void layout(const std::wstring& text, int points, F f) {
    FT_Library lib;
    if (FT_Init_FreeType(&lib)) return;
    FT_Face face;
    if (FT_New_Face(lib, textFontPath().c_str(), 0, &face) == 0) {
        // Sizes are in 1/64 point: 12 points pass as 768, which at 96 dpi is 16 pixels per em.
        FT_Set_Char_Size(face, 0, points * 64, 96, 96);
        float pen = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            FT_UInt g = FT_Get_Char_Index(face, text[i]);
            FT_Load_Glyph(face, g, FT_LOAD_NO_HINTING);
            const float advance = face->glyph->advance.x / 64.0f;
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
            // The face has one glyph slot, overwritten by the next load, so f must take what it
            // needs before returning.
            f(pen, face->glyph);
            pen += advance;
            // Kerning belongs to a pair, so the last glyph adds none; k.x is in 1/64 pixel, and
            // -32 pulls the pen back by half a pixel.
            if (i + 1 < text.size() && FT_HAS_KERNING(face)) {
                FT_Vector k;
                if (FT_Get_Kerning(face, g, FT_Get_Char_Index(face, text[i + 1]),
                                   FT_KERNING_UNFITTED, &k) == 0)
                    pen += k.x / 64.0f;
            }
        }
        f(pen, nullptr);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
}

}  // namespace

PixelBox freetypeInkBox(const std::wstring& text, int points) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    layout(text, points, [&](float pen, FT_GlyphSlot s) {
        // Skips the closing call and glyphs without a bitmap, such as a space, which would
        // otherwise stretch the box.
        if (!s || s->bitmap.width == 0 || s->bitmap.rows == 0) return;
        x0 = std::min(x0, pen + s->bitmap_left);
        x1 = std::max(x1, pen + s->bitmap_left + s->bitmap.width);
        // bitmap_top counts upwards from the baseline, hence the sign: top 10 with 12 rows spans y
        // -10 to 2.
        y0 = std::min(y0, -static_cast<float>(s->bitmap_top));
        y1 = std::max(y1, -static_cast<float>(s->bitmap_top) + s->bitmap.rows);
    });
    if (x1 < x0) return {0, 0, 0, 0};
    // Rounds outwards so that partly covered pixels stay inside: x from 0.4 to 7.2 becomes 0 to 8.
    return {static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)),
            static_cast<int>(std::ceil(x1)), static_cast<int>(std::ceil(y1))};
}

std::vector<std::pair<float, float>> freetypeInkCentres(const std::wstring& text, int points,
                                                        int minCoverage) {
    std::vector<std::pair<float, float>> corners;
    layout(text, points, [&](float pen, FT_GlyphSlot s) {
        if (!s) return;
        const FT_Bitmap& b = s->bitmap;
        for (unsigned int r = 0; r < b.rows; ++r)
            for (unsigned int c = 0; c < b.width; ++c) {
                // Rows are pitch bytes apart, which may be more than width.
                if (b.buffer[r * b.pitch + c] < minCoverage) continue;
                corners.push_back(
                    {pen + s->bitmap_left + float(c) + 0.5f, float(r) - s->bitmap_top + 0.5f});
            }
    });
    return corners;
}

float freetypeAdvance(const std::wstring& text, int points) {
    float last = 0;
    layout(text, points, [&](float pen, FT_GlyphSlot s) {
        if (!s) last = pen;
    });
    return last;
}

std::wstring fromGbk(const std::string& bytes) {
    QTextCodec* codec = QTextCodec::codecForName("GBK");
    if (!codec) return std::wstring();
    return codec->toUnicode(bytes.data(), static_cast<int>(bytes.size())).toStdWString();
}
