/*
 * Packs bits eight to a byte in one block of whole bytes per j, so set and get reach a bit by a
 * single index calculation; positions outside the matrix are ignored when written and read as 0.
 */
#include "analysis/bspline/BitMatrix.h"

#include <algorithm>
#include <iostream>

BitMatrix::BitMatrix(unsigned m, unsigned n)
    : m_(m), n_(n), bits_(static_cast<size_t>(m / 8 + 1) * n, 0) {}

void BitMatrix::set(unsigned i, unsigned j, int value) {
    if (i >= m_ || j >= n_) return;
    unsigned char& byte = bits_[static_cast<size_t>(blockBytes()) * j + i / 8];
    const unsigned char mask = static_cast<unsigned char>(1u << (i % 8));
    if (value != 0) byte |= mask;
    else byte &= static_cast<unsigned char>(~mask);
}

int BitMatrix::get(unsigned i, unsigned j) const {
    if (i >= m_ || j >= n_) return 0;
    return (bits_[static_cast<size_t>(blockBytes()) * j + i / 8] >> (i % 8)) & 1;
}

void BitMatrix::zero() { std::fill(bits_.begin(), bits_.end(), 0); }

// Goes through get rather than counting set bits in the bytes, so padding bits at a block's end
// cannot enter; zeros follow by subtraction.
unsigned BitMatrix::count(int value) const {
    unsigned ones = 0;
    for (unsigned j = 0; j < n_; ++j)
        for (unsigned i = 0; i < m_; ++i) ones += get(i, j);
    return value != 0 ? ones : m_ * n_ - ones;
}

void BitMatrix::show() const {
    for (unsigned j = 0; j < n_; ++j) {
        for (unsigned i = 0; i < m_; ++i) std::cout << get(i, j) << ' ';
        std::cout << '\n';
    }
}
