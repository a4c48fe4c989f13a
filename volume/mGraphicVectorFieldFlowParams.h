#ifndef VOLUME_MGRAPHICVECTORFIELDFLOWPARAMS_H
#define VOLUME_MGRAPHICVECTORFIELDFLOWPARAMS_H

#include <cstdint>
#include <iosfwd>
#include <string>

#include "util/mTransferFunction.h"

// Settings of a flow-line layer: seeding, integration, looks and rake.
struct mGraphicVectorFieldFlowParams {
    unsigned int flowType = 0;  // 0 steady, 1 unsteady, 2 field line advection
    bool useRandomRake = true;
    bool useRake = true;
    bool autoScale = true;
    int maxPoints = 20;
    int unsteadyPointCount = 1;
    int integrationDirection = 0;  // -1 backward, 0 both ways, 1 forward
    float flowLength = 1;
    float lineSmoothness = 20;
    bool periodicX = false, periodicY = false, periodicZ = false;
    uint64_t seedCountDimX = 4, seedCountDimY = 4, seedCountDimZ = 4;
    uint64_t seedCountTotal = 64;
    float seedDistributionBias = 0;
    unsigned int randomSeed = 1;
    float integrationAccuracy = 0.5f;
    float shapeDiameter = 1;
    float diamondDiameter = 2;
    float arrowheadDiameter = 2;
    unsigned int shapeColor = 0xFFFF0000u;
    float shapeOpacity = 1;
    unsigned int diamondColor = 0xFF808080u;
    float verticalExaggeration = 10;
    int flowShape = 0;          // 0 tube, 1 curve, 2 point, 3 arrow
    int colorMappedEntity = 0;  // 0 constant, 1 position on flow, 2 seed index
    double rakeLonStart = 0, rakeLonEnd = 0, rakeLatStart = 0, rakeLatEnd = 0;  // all 0: unset
    mTransferFunction transferFunction;  // a copy of the first stock one
    bool lighting = true;

    mGraphicVectorFieldFlowParams();

    // Points per line (stores maxPoints when autoScale is set).
    int calcMaxPoints();
    // Points per line as calcMaxPoints gives them, without storing maxPoints.
    int pointsPerLine() const;
    // Lines of a request: the random count, the lattice product, 0 without a rake.
    double seedCount() const;
    // Bytes of the line store the request needs (points and, when mapped, colours).
    double lineStoreBytes() const;
    // False, with a message naming the sizes, when the line store passes kFlowLineStoreBudget.
    bool lineStoreFits(std::string* why) const;
    // The flow lines must be integrated again.
    bool dataParametersChanged(const mGraphicVectorFieldFlowParams& other) const;
    // A rake bound moved by more than tolerance degrees.
    bool rakeExtentionChanged(const mGraphicVectorFieldFlowParams& other, double tolerance) const;
    // The geometry must be rebuilt (the constant shape colour is applied at drawing).
    bool displayParametersChanged(const mGraphicVectorFieldFlowParams& other) const;
};

// Line stores above this are refused: 10 000 points for 62 500 seeds would
// need gigabytes, and the geometry built from them more.
const double kFlowLineStoreBudget = 64.0 * 1024 * 1024;

// One line of 33 values ending in a blank, then the transfer function.
std::ostream& operator<<(std::ostream& out, const mGraphicVectorFieldFlowParams& p);
std::istream& operator>>(std::istream& in, mGraphicVectorFieldFlowParams& p);

#endif
