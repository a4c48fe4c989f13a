#ifndef VOLUME_MGRAPHICVECTORFIELDFLOWPARAMS_H
#define VOLUME_MGRAPHICVECTORFIELDFLOWPARAMS_H

#include <cstdint>
#include <iosfwd>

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
};

// One line of 33 values ending in a blank, then the transfer function.
std::ostream& operator<<(std::ostream& out, const mGraphicVectorFieldFlowParams& p);
std::istream& operator>>(std::istream& in, mGraphicVectorFieldFlowParams& p);

#endif
