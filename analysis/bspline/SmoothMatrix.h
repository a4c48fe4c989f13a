#pragma once
// Thin-plate energy matrix of a bicubic B-spline lattice: the integral over the domain of
// f_uu^2 + 2 f_uv^2 + f_vv^2 as a quadratic form in the coefficients.
class SmoothMatrix {
  public:
    SmoothMatrix(int noU, int noV, double du, double dv);  // du, dv: cell sizes in domain units
    // Energy entry of the coefficient pair (i, j), (i2, j2) (storage indices).
    double operator()(int i, int j, int i2, int j2) const;
    // How many cells of the pair's common support the domain edge cuts off (0..3).
    static int cutOff(int i, int i2, int n);
    // Integral over the domain cells of the product of two basis functions of an axis of
    // n coefficients, both differentiated `order` times (0..2), in cell units.
    static double axisProduct(int i, int i2, int n, int order);
    double norm_l2() const;  // Frobenius norm over all pairs within the band

  private:
    int order_ = 4;
    int noU_, noV_;
    double duInv_, duInv3_, dvInv_, dvInv3_;
};
