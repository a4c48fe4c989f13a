#pragma once
// Row-major 2D array for B-spline coefficient, weight and right-hand-side lattices.
// Element (i, j) is column i (along u) of row j (along v). The allocation is kept when
// a resize fits into it, so a caller can reserve the largest size once.
#include <algorithm>
#include <cstddef>
#include <vector>

template <typename T>
class GenMatrix {
  public:
    GenMatrix() = default;
    GenMatrix(int noX, int noY) { resize(noX, noY); }
    GenMatrix(const GenMatrix& other) { init(other); }
    GenMatrix& operator=(const GenMatrix& other) {
        if (this != &other) init(other);
        return *this;
    }
    ~GenMatrix() { release(); }

    // Sets the size in use; reallocates (contents undefined) only when it exceeds the allocation.
    void resize(int noX, int noY) {
        noX = std::max(noX, 0);
        noY = std::max(noY, 0);
        if (noX > allocX_ || noY > allocY_) {
            release();
            rows_.resize(noY);
            for (int j = 0; j < noY; ++j) rows_[j] = new T[noX > 0 ? noX : 1]();
            allocX_ = noX;
            allocY_ = noY;
        }
        noX_ = noX;
        noY_ = noY;
    }
    // Deep copy: takes the other's allocation and size and copies the elements in use.
    void init(const GenMatrix& other) {
        release();
        resize(other.allocX_, other.allocY_);
        noX_ = other.noX_;
        noY_ = other.noY_;
        for (int j = 0; j < noY_; ++j) std::copy(other.rows_[j], other.rows_[j] + noX_, rows_[j]);
    }
    // Frees every row; the lattice becomes 0 x 0 with no allocation.
    void release() {
        for (T* row : rows_) delete[] row;
        rows_.clear();
        noX_ = noY_ = allocX_ = allocY_ = 0;
    }
    // Exchanges storage and sizes without copying.
    void swap(GenMatrix& other) {
        rows_.swap(other.rows_);
        std::swap(noX_, other.noX_);
        std::swap(noY_, other.noY_);
        std::swap(allocX_, other.allocX_);
        std::swap(allocY_, other.allocY_);
    }
    void fill(const T& value) {
        for (int j = 0; j < noY_; ++j) std::fill(rows_[j], rows_[j] + noX_, value);
    }
    // Element-wise sum; the other lattice must have the same size.
    GenMatrix& operator+=(const GenMatrix& other) {
        const int nx = std::min(noX_, other.noX_), ny = std::min(noY_, other.noY_);
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) rows_[j][i] += other.rows_[j][i];
        return *this;
    }

    T& operator()(int i, int j) { return rows_[j][i]; }
    const T& operator()(int i, int j) const { return rows_[j][i]; }
    int noX() const { return noX_; }
    int noY() const { return noY_; }
    int allocatedX() const { return allocX_; }
    int allocatedY() const { return allocY_; }
    bool empty() const { return noX_ == 0 || noY_ == 0; }

  private:
    std::vector<T*> rows_;
    int noX_ = 0;
    int noY_ = 0;
    int allocX_ = 0;
    int allocY_ = 0;
};
