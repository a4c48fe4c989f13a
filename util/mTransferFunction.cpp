/*
 * Turns a normalised position into a colour and an opacity by interpolating two point lists, and
 * turns the whole function into an RGBA table or into text and back. mapColor and mapOpacity both
 * use segment to find the neighbouring points, so the lists must already ascend in x; nothing here
 * sorts them. makeColorLookupTable runs the two over the data range. The stream operators must
 * agree on the order of the fields, and both fix the stream's format through StreamFormat while
 * they work.
 */
#include "util/mTransferFunction.h"

#include "util/mColor.h"

#include <cmath>
#include <cstring>
#include <locale>
#include <string>

namespace {

// Segment of a point list around x: indices of the two points and the
// fraction between them. Lists with fewer than two points, or a pair at the
// same position, give one point (lo == hi).
template <typename Point>
void segment(const std::vector<Point>& points, float x, size_t& lo, size_t& hi, float& t) {
    size_t n = points.size();
    lo = 0;
    // An empty list would wrap hi round to the largest size_t, so callers test for that first.
    hi = n - 1;
    t = 0;
    if (n < 2) return;
    // Keeps x at or right of lo and left of hi, unless these are the ends of the list. For
    // positions 0, 0.25, 0.5, 1 and x = 0.3, lo goes to 1 and hi to 2, and t becomes 0.05 / 0.25 =
    // 0.2.
    while (lo + 1 < hi) {
        size_t mid = (lo + hi) / 2;
        if (x < points[mid].x) hi = mid;
        else lo = mid;
    }
    hi = lo + 1;
    float dx = points[hi].x - points[lo].x;
    // In an ascending list, points at equal positions end up as the pair only at an end of the
    // list; the outer one is taken, without dividing by 0.
    if (!(dx > 0)) {
        if (x >= points[hi].x) lo = hi;
        else hi = lo;
        return;
    }
    t = (x - points[lo].x) / dx;
    // Positions outside the list take the end point's value; nothing is extrapolated.
    if (t >= 1) lo = hi;
    else if (!(t > 0)) hi = lo;
}

// Restores a stream's locale and number format on leaving.
class StreamFormat {
  public:
    explicit StreamFormat(std::ios& s)
        : stream(s),
          locale(s.imbue(std::locale::classic())),
          flags(s.flags()),
          precision(s.precision()) {
        // Dropping fixed, scientific and hex gives plain numbers, and skipws lets >> pass over
        // line breaks. With precision 6, 0.12345678 is written as 0.123457.
        s.flags(std::ios::dec | std::ios::skipws);
        s.precision(6);
    }
    ~StreamFormat() {
        stream.imbue(locale);
        stream.flags(flags);
        stream.precision(precision);
    }

  private:
    std::ios& stream;
    std::locale locale;
    std::ios::fmtflags flags;
    std::streamsize precision;
};

// The text form carries the name as one word: blanks become '_', an empty
// name is written as "nullstring".
std::string nameWord(const char* name) {
    std::string s = name;
    if (s.empty()) return "nullstring";
    // The reader takes the name with one >>, so a blank inside it would push the remainder into
    // the first count.
    for (char& c : s) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') c = '_';
    }
    return s;
}

}  // namespace

mTransferFunction::mTransferFunction() : id(0), dataMin(0), dataMax(1), opacityScale(1) {
    memset(name, 0, sizeof name);
}

bool mTransferFunction::operator==(const mTransferFunction& other) const {
    // The tolerance is absolute. From 16 upwards neighbouring floats lie further apart than 1e-6,
    // so there it amounts to plain equality. Points are compared exactly.
    if (std::fabs(dataMin - other.dataMin) > 1e-6f || std::fabs(dataMax - other.dataMax) > 1e-6f ||
        std::fabs(opacityScale - other.opacityScale) > 1e-6f)
        return false;
    if (colorControlPoints.size() != other.colorControlPoints.size() ||
        opacityControlPoints.size() != other.opacityControlPoints.size())
        return false;
    for (size_t i = 0; i < colorControlPoints.size(); i++) {
        const mColorControlPoint& a = colorControlPoints[i];
        const mColorControlPoint& b = other.colorControlPoints[i];
        if (a.x != b.x || a.hue != b.hue || a.saturation != b.saturation || a.value != b.value)
            return false;
    }
    for (size_t i = 0; i < opacityControlPoints.size(); i++) {
        const mOpacityControlPoint& a = opacityControlPoints[i];
        const mOpacityControlPoint& b = other.opacityControlPoints[i];
        if (a.x != b.x || a.opacity != b.opacity) return false;
    }
    return true;
}

bool mTransferFunction::operator!=(const mTransferFunction& other) const {
    return !(*this == other);
}

float mTransferFunction::circularInterpolate(float h0, float h1, float t) {
    if (std::fabs(h1 - h0) <= 0.5f) return h0 * (1 - t) + h1 * t;
    // The way round is shorter through 1, so the smaller hue is raised by a full turn. From 0.9 to
    // 0.1 at t = 0.75: 0.225 + 1.1 * 0.75 = 1.05, which wraps to 0.05.
    if (h0 < h1) h0 += 1;
    else h1 += 1;
    float h = h0 * (1 - t) + h1 * t;
    if (h > 1) h -= 1;
    else if (h < 0) h += 1;
    return h;
}

void mTransferFunction::mapColor(float x, float* h, float* s, float* v) const {
    float hue = 0, sat = 0, val = 0;
    if (!colorControlPoints.empty()) {
        size_t lo, hi;
        float t;
        segment(colorControlPoints, x, lo, hi, t);
        const mColorControlPoint& a = colorControlPoints[lo];
        const mColorControlPoint& b = colorControlPoints[hi];
        if (lo == hi) {
            hue = a.hue;
            sat = a.saturation;
            val = a.value;
        } else {
            // A grey has no hue of its own: it takes its partner's, so a ramp
            // from grey to a colour does not sweep through other hues.
            float h0 = a.saturation > 0 ? a.hue : b.hue;
            float h1 = b.saturation > 0 ? b.hue : h0;
            // Between two greys h0 and h1 are both b's hue, so the hue stays constant.
            hue = circularInterpolate(h0, h1, t);
            sat = a.saturation * (1 - t) + b.saturation * t;
            val = a.value * (1 - t) + b.value * t;
        }
    }
    // Callers may pass null for the parts they do not need.
    if (h) *h = hue;
    if (s) *s = sat;
    if (v) *v = val;
}

float mTransferFunction::mapOpacity(float x) const {
    if (opacityControlPoints.empty()) return 0;
    size_t lo, hi;
    float t;
    segment(opacityControlPoints, x, lo, hi, t);
    const float a = opacityControlPoints[lo].opacity;
    const float b = opacityControlPoints[hi].opacity;
    // The product is not clamped: an opacity of 0.8 with a scale of 2 gives 1.6.
    return (lo == hi ? a : a * (1 - t) + b * t) * opacityScale;
}

void mTransferFunction::makeColorLookupTable(float* table, int n) const {
    // The table must have room for 4 * n floats.
    if (!table || n < 1) return;
    const float range = dataMax - dataMin;
    const float step = n > 1 ? range / (n - 1) : 0;
    for (int i = 0; i < n; i++) {
        // Entry i stands for the data value dataMin + i step, normalised.
        float x = 0;
        // A range that is empty or reversed leaves x at 0, so every entry gets the value at
        // position 0. Otherwise, with a range of 10 to 20 and n = 5, step is 2.5 and entry 1 has x
        // = 0.25.
        if (!(range < 1e-6f)) x = (dataMin + i * step - dataMin) / range;
        float h, s, v;
        mapColor(x, &h, &s, &v);
        float* e = table + 4 * i;
        mcolor_hsv2rgb(h, s, v, &e[0], &e[1], &e[2]);
        e[3] = mapOpacity(x);
    }
}

void mTransferFunction::setName(const char* text) {
    // The name is cleared before text is read, so text must not point into name. The last byte
    // stays 0 and ends the string.
    memset(name, 0, sizeof name);
    if (!text) return;
    size_t len = strnlen(text, sizeof name - 1);
    memcpy(name, text, len);
}

std::ostream& operator<<(std::ostream& out, const mTransferFunction& tf) {
    StreamFormat format(out);
    out << tf.id << " " << nameWord(tf.name) << std::endl;
    out << tf.opacityControlPoints.size() << std::endl;
    for (const mOpacityControlPoint& p : tf.opacityControlPoints)
        out << p.x << " " << p.opacity << std::endl;
    out << tf.colorControlPoints.size() << std::endl;
    for (const mColorControlPoint& p : tf.colorControlPoints)
        out << p.x << " " << p.hue << " " << p.saturation << " " << p.value << " " << std::endl;
    out << tf.dataMin << " " << tf.dataMax << std::endl;
    out << tf.opacityScale << std::endl;
    return out;
}

std::istream& operator>>(std::istream& in, mTransferFunction& tf) {
    StreamFormat format(in);
    // Reading replaces the old points, unlike the ".tf" reader, which appends.
    tf.colorControlPoints.clear();
    tf.opacityControlPoints.clear();
    std::string word;
    in >> tf.id >> word;
    if (word == "nullstring") word.clear();
    tf.setName(word.c_str());
    // Counts come from a file: points are taken while numbers are there.
    long n = 0;
    in >> n;
    for (long i = 0; i < n && in; i++) {
        mOpacityControlPoint p = {0, 0, 0};
        // A point cut short is dropped, and the failed stream ends the loop however large the
        // count was.
        if (in >> p.x >> p.opacity) tf.opacityControlPoints.push_back(p);
    }
    n = 0;
    in >> n;
    for (long i = 0; i < n && in; i++) {
        mColorControlPoint p = {0, 0, 0, 0, 0};
        if (in >> p.x >> p.hue >> p.saturation >> p.value) tf.colorControlPoints.push_back(p);
    }
    in >> tf.dataMin >> tf.dataMax >> tf.opacityScale;
    // Errors show only in the stream's state. After a failure among the points, the range and
    // scale keep their former values.
    return in;
}
