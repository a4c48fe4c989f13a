#include "util/mInteger.h"

int gcd(int a, int b) {
    // Euclid by remainders: the result of repeated subtraction, without its
    // endless loop on a zero argument.
    long long x = a < 0 ? -static_cast<long long>(a) : a;
    long long y = b < 0 ? -static_cast<long long>(b) : b;
    while (y != 0) {
        long long r = x % y;
        x = y;
        y = r;
    }
    return static_cast<int>(x);
}
