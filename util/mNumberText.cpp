#include "util/mNumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

const int kMaxDecimals = 17;

double powerOfTen(int n) {
    double p = 1.0;
    for (int i = 0; i < n; ++i) p *= 10.0;
    return p;
}

// Fewest decimals d whose rounding of x stays within the tolerance. The text
// is printed with rounding, so the test rounds too (with truncation a value
// just below a round number needed every decimal).
int fewestDecimals(double x, double tolerance) {
    for (int d = 0; d < kMaxDecimals; ++d) {
        double p = powerOfTen(d);
        if (std::fabs(std::round(x * p) / p - x) <= tolerance) return d;
    }
    return kMaxDecimals;
}

// Fixed notation with d decimals and printf rounding, always with a decimal
// point: the process locale may use a comma.
std::string printFixed(double x, int d) {
    char text[400];
    auto result = std::to_chars(text, text + sizeof text, x, std::chars_format::fixed, d);
    return result.ec == std::errc() ? std::string(text, result.ptr) : std::string("0");
}

// Decimal exponent and mantissa (1 <= |m| < 10) of a finite non-zero value.
void splitExponent(double value, double* mantissa, int* exponent) {
    int e = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    // One correctly rounded operation by an exact power of ten where possible.
    double m = e >= 0 ? value / std::pow(10.0, e) : value * std::pow(10.0, -e);
    if (!std::isfinite(m)) m = value / std::pow(10.0, e);
    while (std::fabs(m) >= 10.0) {
        m /= 10.0;
        ++e;
    }
    while (std::fabs(m) < 1.0) {
        m *= 10.0;
        --e;
    }
    *mantissa = m;
    *exponent = e;
}

std::string formatNumber(double value, double tolerance, int size, bool zeroOnlyWhenExact) {
    if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    bool small = zeroOnlyWhenExact ? value == 0.0 : std::fabs(value) <= tolerance;
    if (small) {
        std::string text = printFixed(value, 0);
        return text == "-0" ? "0" : text;
    }
    double m;
    int e;
    splitExponent(value, &m, &e);
    int room = size - 1;
    if (e >= -3 && e <= 3) {
        int d = fewestDecimals(value, tolerance);
        std::string text = printFixed(value, d);
        while (d > 0 && static_cast<int>(text.size()) > room) text = printFixed(value, --d);
        return text;
    }
    int d = fewestDecimals(m, tolerance);
    for (;;) {
        // Rounding may carry the mantissa to 10 ("9.99" with fewer decimals).
        double p = powerOfTen(d);
        double rounded = std::round(m * p) / p;
        if (std::fabs(rounded) >= 10.0) {
            m = rounded / 10.0;
            ++e;
            d = fewestDecimals(m, tolerance);
            continue;
        }
        std::string text = printFixed(m, d) + "e" + std::to_string(e);
        if (d == 0 || static_cast<int>(text.size()) <= room) return text;
        --d;
    }
}

}  // namespace

int GetNumberDigitCount(int n, int base) {
    if (base < 2) base = 10;
    long long v = n;
    int count = v < 0 ? 1 : 0;
    if (v < 0) v = -v;
    if (v == 0) return 1;
    while (v > 0) {
        v /= base;
        ++count;
    }
    return count;
}

char* ConvertDoubleToString(char* buffer, int size, double value, double tolerance) {
    if (!buffer || size <= 0) return nullptr;
    std::string text = formatNumber(value, tolerance, size, false);
    std::snprintf(buffer, static_cast<size_t>(size), "%s", text.c_str());
    return buffer;
}

wchar_t* ConvertDoubleToWideString(wchar_t* buffer, int size, double value, double tolerance) {
    if (!buffer || size <= 0) return nullptr;
    std::string text = formatNumber(value, tolerance, size, true);
    int n = 0;
    for (; n < size - 1 && n < static_cast<int>(text.size()); ++n)
        buffer[n] = static_cast<wchar_t>(text[n]);
    buffer[n] = L'\0';
    return buffer;
}
