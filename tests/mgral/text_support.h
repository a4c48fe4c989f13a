#ifndef TESTS_MGRAL_TEXT_SUPPORT_H
#define TESTS_MGRAL_TEXT_SUPPORT_H

#include <QImage>
#include <string>
#include <utility>
#include <vector>

// Rectangle of pixels, right and bottom exclusive; empty when x1 <= x0.
struct PixelBox {
    int x0, y0, x1, y1;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
};

// Pixels that differ from the background (r, g, b) by more than tol in a channel.
PixelBox inkBox(const QImage& img, int r, int g, int b, int tol = 4);
int inkCount(const QImage& img, int r, int g, int b, int tol = 4);

// Pixels of two images of one size that differ by more than tol in a channel.
int mismatches(const QImage& a, const QImage& b, int tol);

// The path of the shipped text font.
std::string textFontPath();

// Where FreeType puts the coverage of a text at size points and 96 dpi, from
// the pen at (0, 0) on the baseline: x to the right, y downwards (pixels).
// Unhinted glyphs, unfitted kerning, as the toolkit's fonts draw them.
PixelBox freetypeInkBox(const std::wstring& text, int points);
float freetypeAdvance(const std::wstring& text, int points);  // pen move over the text

// Centres of the texels of that layout whose coverage is at least minCoverage
// (0..255), x and y as above.
std::vector<std::pair<float, float>> freetypeInkCentres(const std::wstring& text, int points,
                                                        int minCoverage);

// The GBK bytes decoded with Qt's "GBK" codec.
std::wstring fromGbk(const std::string& bytes);

#endif
