#pragma once
// Half-kernel of a one-dimensional Gaussian: weights[0] is the centre weight.
#include <cmath>
#include <cstdio>

template <typename T>
struct nr_gaussian_1d {
    int capacity = 0;      // entries the caller provided in weights
    int size = 0;          // weights in use
    T* weights = nullptr;  // caller-owned array of capacity entries
};

// Fills size and weights for sigma: trunc(3 sigma) + 1 weights, at most the capacity.
// Weights are exp(-i^2 / (2 sigma^2)) / (sigma sqrt(2 pi)), not renormalised.
template <typename T>
void nr_create_gaussian_1d(double sigma, nr_gaussian_1d<T>& kernel) {
    kernel.size = 0;
    if (!(sigma > 0) || !std::isfinite(sigma) || kernel.capacity <= 0 || !kernel.weights) return;
    double reach = std::trunc(3 * sigma);
    int n = reach >= kernel.capacity ? kernel.capacity : static_cast<int>(reach) + 1;
    if (reach >= kernel.capacity)
        fprintf(stderr, "Warning: mask size (%.0f) is greater than capacity (%d)\n", reach + 1,
                kernel.capacity);
    kernel.size = n;
    for (int i = 0; i < n; ++i)
        kernel.weights[i] = static_cast<T>(std::exp(-double(i) * i / (2 * sigma * sigma)) /
                                           (sigma * 2.5066282746310002));
}
