#include "volume/mGraphicVectorFieldFlowParams.h"

#include <istream>
#include <ostream>

#include "util/mTransferFunctionFile.h"

mGraphicVectorFieldFlowParams::mGraphicVectorFieldFlowParams()
    : transferFunction(stockTransferFunctions[TRANSFERFUNCTION_DEFAULT]) {}

std::ostream& operator<<(std::ostream& out, const mGraphicVectorFieldFlowParams& p) {
    out << p.flowType << ' ' << int(p.useRandomRake) << ' ' << int(p.useRake) << ' '
        << int(p.autoScale) << ' ' << p.maxPoints << ' ' << p.unsteadyPointCount << ' '
        << p.integrationDirection << ' ' << p.flowLength << ' ' << p.lineSmoothness << ' '
        << int(p.periodicX) << ' ' << int(p.periodicY) << ' ' << int(p.periodicZ) << ' '
        << p.seedCountDimX << ' ' << p.seedCountDimY << ' ' << p.seedCountDimZ << ' '
        << p.seedCountTotal << ' ' << p.seedDistributionBias << ' ' << p.randomSeed << ' '
        << p.integrationAccuracy << ' ' << p.shapeDiameter << ' ' << p.diamondDiameter << ' '
        << p.arrowheadDiameter << ' ' << p.shapeColor << ' ' << p.shapeOpacity << ' '
        << p.diamondColor << ' ' << p.verticalExaggeration << ' ' << p.flowShape << ' '
        << p.colorMappedEntity << ' ' << p.rakeLonStart << ' ' << p.rakeLonEnd << ' '
        << p.rakeLatStart << ' ' << p.rakeLatEnd << ' ' << int(p.lighting) << " \n";
    return out << p.transferFunction;
}

std::istream& operator>>(std::istream& in, mGraphicVectorFieldFlowParams& p) {
    mGraphicVectorFieldFlowParams r;
    int random = 0, rake = 0, autoscale = 0, px = 0, py = 0, pz = 0;
    if (!(in >> r.flowType >> random >> rake >> autoscale >> r.maxPoints >> r.unsteadyPointCount >>
          r.integrationDirection >> r.flowLength >> r.lineSmoothness >> px >> py >> pz >>
          r.seedCountDimX >> r.seedCountDimY >> r.seedCountDimZ >> r.seedCountTotal >>
          r.seedDistributionBias >> r.randomSeed >> r.integrationAccuracy >> r.shapeDiameter >>
          r.diamondDiameter >> r.arrowheadDiameter >> r.shapeColor >> r.shapeOpacity >>
          r.diamondColor >> r.verticalExaggeration >> r.flowShape >> r.colorMappedEntity >>
          r.rakeLonStart >> r.rakeLonEnd >> r.rakeLatStart >> r.rakeLatEnd >> r.lighting))
        return in;
    if (!(in >> r.transferFunction)) return in;
    r.useRandomRake = random == 1;
    r.useRake = rake == 1;
    r.autoScale = autoscale == 1;
    r.periodicX = px == 1;
    r.periodicY = py == 1;
    r.periodicZ = pz == 1;
    p = r;
    return in;
}
