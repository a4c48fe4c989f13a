#pragma once
// Plain m x n bit array; bit (i, j) is bit i mod 8 of byte (m / 8 + 1) * j + i / 8.
#include <vector>

class BitMatrix {
  public:
    BitMatrix() = default;
    BitMatrix(unsigned m, unsigned n);            // all bits 0
    void set(unsigned i, unsigned j, int value);  // value != 0 sets the bit
    int get(unsigned i, unsigned j) const;        // 0 or 1
    void zero();
    unsigned count(int value) const;  // number of bits equal to value (0 or 1)
    void show() const;                // bits row by row on standard output
    unsigned rows() const { return m_; }
    unsigned cols() const { return n_; }
    unsigned bytes() const { return static_cast<unsigned>(bits_.size()); }

  private:
    unsigned blockBytes() const { return m_ / 8 + 1; }
    unsigned m_ = 0, n_ = 0;
    std::vector<unsigned char> bits_;
};
