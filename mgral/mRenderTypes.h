#ifndef MGRAL_MRENDERTYPES_H
#define MGRAL_MRENDERTYPES_H

// Small value types of the toolkit's geometry. Matrices are stored row by row
// (element (i, j) at 4*i + j) and act on column vectors: v' = M * v.
namespace mRender {

template <class T>
struct mVector2 {
    T x, y;
};

template <class T>
struct mVector3 {
    T x, y, z;
};

template <class T>
struct mVector4 {
    T x, y, z, w;
};

template <class T>
struct mMatrix3x3 {
    T m[9];
    T& operator()(int row, int col) { return m[3 * row + col]; }
    const T& operator()(int row, int col) const { return m[3 * row + col]; }
};

template <class T>
struct mMatrix4x4 {
    T m[16];
    T& operator()(int row, int col) { return m[4 * row + col]; }
    const T& operator()(int row, int col) const { return m[4 * row + col]; }
    T* data() { return m; }
    const T* data() const { return m; }
    // Row-pointer view for the helpers that take float (*)[4].
    T (*rows())[4] { return reinterpret_cast<T(*)[4]>(m); }
    const T (*rows() const)[4] { return reinterpret_cast<const T(*)[4]>(m); }

    static mMatrix4x4 identity() {
        mMatrix4x4 r{};
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = T(1);
        return r;
    }
    static mMatrix4x4 zero() { return mMatrix4x4{}; }

    // Ordinary product: in A * B the transform B acts first.
    mMatrix4x4 operator*(const mMatrix4x4& b) const {
        mMatrix4x4 r{};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                T s = T(0);
                for (int k = 0; k < 4; ++k) s += m[4 * i + k] * b.m[4 * k + j];
                r.m[4 * i + j] = s;
            }
        return r;
    }
};

}  // namespace mRender

#endif
