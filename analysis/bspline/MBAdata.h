#pragma once
// Scattered points, domain and constant base surface of a multilevel B-spline approximation.
#include <boost/shared_ptr.hpp>
#include <vector>

using dVec = std::vector<double>;

class MBAdata {
  public:
    static constexpr double unsetMarker = 1.5723123456244223e30;

    MBAdata() = default;
    void init(boost::shared_ptr<dVec> U, boost::shared_ptr<dVec> V, boost::shared_ptr<dVec> Z);
    void initDefaultDomain();  // bounding box of the points; a zero extent gets width 1
    void setDomain(double umin, double vmin, double umax, double vmax);
    bool domainSet() const { return umin_ != unsetMarker; }
    void buildBaseSurface();  // kind 1: offset = mean; kinds 1, 2: working values = z - offset
    void buildOffset();       // working values = z - offset
    // Reads "u v z" triples (whitespace separated) and takes their bounding box as domain.
    bool readScatteredData(const char* filename);
    // True when every point lies inside the domain.
    bool pointsInsideDomain() const;
    void releasePoints();  // drops the shares of U, V, Z and the working values

    double umin_ = unsetMarker, vmin_ = unsetMarker, umax_ = unsetMarker, vmax_ = unsetMarker;
    double urange_inv_ = unsetMarker, vrange_inv_ = unsetMarker;
    unsigned int baseType_ = 1;  // 0 none, 1 mean of the values, 2 offset set beforehand
    double offset_ = 0.0;
    boost::shared_ptr<dVec> U_, V_, Z_;
    dVec Zresidual_;  // z minus the base surface, then the residuals of the levels

    int size() const { return U_ ? static_cast<int>(U_->size()) : 0; }
};
