#pragma once

// Greatest common divisor of |a| and |b|; gcd(a, 0) = |a|, gcd(0, 0) = 0.
int gcd(int a, int b);
