/*
 * Stores a sparse matrix as consecutive rows, with column numbers and values in parallel arrays
 * and row starts marking where each row begins. An init call fixes the pattern; after that, values
 * change but no entry can be added. Element access goes through findOffset, a binary search that
 * relies on ascending columns within a row. The accessors differ in what they do with a miss:
 * throw, return 0, or return -1.
 */
#include "analysis/bspline/MatSparse.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "analysis/bspline/BitMatrix.h"

// Sorting rearranges the caller's vector. A caller passing sorted = true must supply the pairs
// ordered by row and then column, or lookups will miss entries.
void MatSparse::init(std::vector<std::pair<int, int>>& entries, int rows, int cols, bool sorted) {
    if (!sorted) std::sort(entries.begin(), entries.end());
    resize(rows, cols, static_cast<int>(entries.size()));
    // resize() has put the entry count in the last row start, so the array must be zeroed before
    // it serves as a counter.
    std::fill(rowStart_.begin(), rowStart_.end(), 0);
    for (size_t k = 0; k < entries.size(); ++k) {
        colIndex_[k] = entries[k].second;
        if (entries[k].first >= 0 && entries[k].first < rows) ++rowStart_[entries[k].first + 1];
    }
    // Counts were stored one place up, so a running sum turns them into row starts. Entries (0,1),
    // (2,0), (2,2) in three rows give counts 0, 1, 0, 2 and starts 0, 1, 1, 3; the empty row 1
    // begins and ends at 1.
    for (int r = 0; r < rows; ++r) rowStart_[r + 1] += rowStart_[r];
    std::fill(values_.begin(), values_.end(), 0.0);
}

void MatSparse::init(const BitMatrix& pattern) {
    std::cout << "MatSparse::init(const BitMatrix& pattern) ..., but obsolete ??? " << std::endl;
    std::vector<std::pair<int, int>> entries;
    for (unsigned i = 0; i < pattern.rows(); ++i)
        for (unsigned j = 0; j < pattern.cols(); ++j)
            if (pattern.get(i, j)) entries.emplace_back(static_cast<int>(i), static_cast<int>(j));
    // The scan above goes row by row with rising columns, so the pairs are already in order.
    init(entries, static_cast<int>(pattern.rows()), static_cast<int>(pattern.cols()), true);
}

void MatSparse::init(const MatSparse& other, bool copyValues) {
    rows_ = other.rows_;
    cols_ = other.cols_;
    entries_ = other.entries_;
    rowStart_ = other.rowStart_;
    colIndex_ = other.colIndex_;
    if (copyValues) values_ = other.values_;
    else values_.assign(other.values_.size(), 0.0);
}

// Negative sizes count as 0. This sets the array lengths and the end of the last row; the other
// row starts and the columns still have to be filled in for a valid pattern.
void MatSparse::resize(int rows, int cols, int entries) {
    rows_ = std::max(rows, 0);
    cols_ = std::max(cols, 0);
    entries_ = std::max(entries, 0);
    rowStart_.resize(rows_ + 1, 0);
    colIndex_.resize(entries_, 0);
    values_.resize(entries_, 0.0);
    rowStart_[rows_] = entries_;
}

// Adds slot by slot without comparing positions, so both matrices need the same pattern for slot k
// to mean the same element.
MatSparse& MatSparse::operator+=(const MatSparse& other) {
    const size_t n = std::min(values_.size(), other.values_.size());
    for (size_t k = 0; k < n; ++k) values_[k] += other.values_[k];
    return *this;
}

MatSparse& MatSparse::operator*=(double factor) {
    for (double& v : values_) v *= factor;
    return *this;
}

int MatSparse::findOffset(int i, int j) const {
    if (i < 0 || i >= rows_) return -1;
    const auto first = colIndex_.begin() + rowStart_[i],
               last = colIndex_.begin() + rowStart_[i + 1];
    const auto it = std::lower_bound(first, last, j);
    if (it == last || *it != j) return -1;
    // The result counts from the start of the whole array, not of the row, so it indexes values_
    // directly.
    return static_cast<int>(it - colIndex_.begin());
}

// Prints the message and returns the exception; the throw itself stays with the caller.
static std::runtime_error outsidePattern(const char* which, int i, int j) {
    std::ostringstream text;
    text << "ERROR " << which << ": (" << i << "," << j << ") not in sparsity pattern";
    std::cerr << text.str() << std::endl;
    return std::runtime_error(text.str());
}

double& MatSparse::operator()(int i, int j) {
    const int k = findOffset(i, j);
    if (k < 0) throw outsidePattern("op1", i, j);
    return values_[k];
}

const double& MatSparse::operator()(int i, int j) const {
    const int k = findOffset(i, j);
    if (k < 0) throw outsidePattern("op2", i, j);
    return values_[k];
}

double MatSparse::getVal(int i, int j) const {
    const int k = findOffset(i, j);
    return k < 0 ? 0.0 : values_[k];
}

int MatSparse::getOffset(int i, int j) const {
    const int k = findOffset(i, j);
    if (k < 0)
        std::cerr << "ERROR op2: (" << i << "," << j << ") not in sparsity pattern" << std::endl;
    return k;
}

double MatSparse::norml2() const {
    double s = 0.0;
    for (double v : values_) s += v * v;
    return std::sqrt(s);
}

bool MatSparse::isSymmetric() const {
    if (rows_ != cols_) return false;
    for (int r = 0; r < rows_; ++r)
        for (int k = rowStart_[r]; k < rowStart_[r + 1]; ++k) {
            const int t = findOffset(colIndex_[k], r);
            // The comparison is exact, so a rounding difference makes the matrix unsymmetric. So
            // does a stored entry whose mirror is not in the pattern, even if its value is 0.
            if (t < 0 || values_[t] != values_[k]) return false;
        }
    return true;
}

bool MatSparse::isDiagonallyDominant() const {
    for (int r = 0; r < rows_; ++r) {
        // A row without entries is passed over.
        if (rowStart_[r] == rowStart_[r + 1]) continue;
        double diag = 0.0, off = 0.0;
        for (int k = rowStart_[r]; k < rowStart_[r + 1]; ++k)
            (colIndex_[k] == r ? diag : off) += std::fabs(values_[k]);
        // Equality is accepted: the row -1, 2, -1 passes with 2 against 2. A row with no stored
        // diagonal has diag = 0 and fails as soon as another entry is non-zero.
        if (diag < off) return false;
    }
    return true;
}

void MatSparse::printPattern(std::ostream& out) const {
    for (int r = 0; r < rows_; ++r) {
        // Each position of the full matrix is looked up, so the output and the work grow with rows
        // times columns rather than with the entries.
        for (int c = 0; c < cols_; ++c) out << (findOffset(r, c) >= 0 ? '1' : '0');
        out << '\n';
    }
}

void MatSparse::print(std::ostream& out) const {
    for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < cols_; ++c) {
            const int k = findOffset(r, c);
            if (k >= 0) out << values_[k] << ' ';
            else out << "XXX ";
        }
        out << '\n';
    }
}

void MatSparse::printMatlab(std::ostream& out) const {
    std::cout << "MatSparse: Printing file to Matlab format..." << std::endl;
    out << "A = [\n";
    for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < cols_; ++c) {
            const int k = findOffset(r, c);
            if (k >= 0) out << values_[k] << ' ';
            else out << "0 ";
        }
        out << ";\n";
    }
    out << "]";
}

// Writes one "row column" pair per stored entry, without values, to be plotted as points.
void MatSparse::printPatternGnuplot(std::ostream& out) const {
    std::cout << "MatSparse: Printing file to Gnuplot format..." << std::endl;
    for (int r = 0; r < rows_; ++r)
        for (int k = rowStart_[r]; k < rowStart_[r + 1]; ++k)
            out << r << ' ' << colIndex_[k] << '\n';
}
