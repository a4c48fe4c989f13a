#pragma once
// Compressed-row sparse matrix of doubles. Access to an entry outside the sparsity pattern
// through operator() writes one line on standard error and throws std::runtime_error.
#include <ostream>
#include <utility>
#include <vector>

class BitMatrix;

class MatSparse {
  public:
    MatSparse() = default;
    // Pattern of (row, column) pairs (sorted here unless told they are); values 0.
    void init(std::vector<std::pair<int, int>>& entries, int rows, int cols, bool sorted = false);
    void init(const BitMatrix& pattern);  // set bits (row = first index) as pattern; values 0
    void init(const MatSparse& other, bool copyValues);
    void resize(int rows, int cols, int entries);

    MatSparse& operator+=(const MatSparse& other);  // same pattern
    MatSparse& operator*=(double factor);

    double& operator()(int i, int j);
    const double& operator()(int i, int j) const;
    double getVal(int i, int j) const;   // 0 outside the pattern
    int getOffset(int i, int j) const;   // -1 (with the message line) outside the pattern
    int findOffset(int i, int j) const;  // -1 outside the pattern, silently

    double norml2() const;  // Frobenius norm of the stored values
    bool isSymmetric() const;
    bool isDiagonallyDominant() const;

    void printPattern(std::ostream& out) const;
    void print(std::ostream& out) const;
    void printMatlab(std::ostream& out) const;
    void printPatternGnuplot(std::ostream& out) const;

    int noRows() const { return rows_; }
    int noColumns() const { return cols_; }
    int noEntries() const { return entries_; }
    // Raw compressed rows: row r occupies [rowStart()[r], rowStart()[r + 1]).
    const std::vector<int>& rowStart() const { return rowStart_; }
    const std::vector<int>& columns() const { return colIndex_; }
    std::vector<double>& values() { return values_; }
    const std::vector<double>& values() const { return values_; }

  private:
    int rows_ = 0, cols_ = 0, entries_ = 0;
    std::vector<int> rowStart_;
    std::vector<int> colIndex_;
    std::vector<double> values_;
};
