#ifndef TALVIX_UTIL_MTRANSFERFUNCTION_H
#define TALVIX_UTIL_MTRANSFERFUNCTION_H

#include <istream>
#include <ostream>
#include <vector>

// Colour control point: position 0-1 and an HSV colour (each 0-1).
struct mColorControlPoint {
    float x;
    float reserved;  // not read or written here
    float hue;
    float saturation;
    float value;
};

// Opacity control point: position 0-1 and an opacity (0-1).
struct mOpacityControlPoint {
    float x;
    float reserved;  // not read or written here
    float opacity;
};

// Maps a normalised data value (0-1) to an HSV colour and an opacity.
// A list with one point holds its value everywhere; an empty list gives 0.
class mTransferFunction {
  public:
    mTransferFunction();
    bool operator==(
        const mTransferFunction& other) const;  // range, scale and points (not id or name)
    bool operator!=(const mTransferFunction& other) const;
    void mapColor(float x, float* h, float* s, float* v) const;
    float mapOpacity(float x) const;                                // times opacityScale
    static float circularInterpolate(float h0, float h1, float t);  // hue the short way round
    void makeColorLookupTable(float* table, int n) const;  // n RGBA entries over dataMin..dataMax
    void setName(const char* text);                        // one word, at most 35 characters kept

    int id;
    char name[36];
    std::vector<mColorControlPoint> colorControlPoints;      // ascending in x
    std::vector<mOpacityControlPoint> opacityControlPoints;  // ascending in x
    float dataMin;
    float dataMax;
    float opacityScale;
};

// Text form of the session file, independent of the stream's locale.
std::ostream& operator<<(std::ostream& out, const mTransferFunction& tf);
std::istream& operator>>(std::istream& in, mTransferFunction& tf);

#endif
