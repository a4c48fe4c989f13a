/*
 * Derives line and memory sizes from the settings of a flow-line layer, tells which changes call
 * for which rebuild, and saves and loads the settings as text. The sizes build on one another:
 * points per line and seed count give the bytes of the line store, which are then held against the
 * budget. Two comparisons split changes into those that need a new integration and those that only
 * need new geometry. The stream operators share one fixed field order, so a field added to one
 * must be added at the same place in the other.
 */
#include "volume/mGraphicVectorFieldFlowParams.h"

#include <cmath>
#include <cstdio>
#include <istream>
#include <ostream>

#include "util/mTransferFunctionFile.h"

mGraphicVectorFieldFlowParams::mGraphicVectorFieldFlowParams()
    : transferFunction(stockTransferFunctions[TRANSFERFUNCTION_DEFAULT]) {}

// Unsteady flow takes its count as set, without the minimum applied below. Otherwise a line has at
// least 2 points, and 3 when integrated both ways. A flowLength of 0.05 with lineSmoothness 20
// gives 1 point, which becomes 3 for both ways.
int mGraphicVectorFieldFlowParams::pointsPerLine() const {
    if (flowType == 1) return unsteadyPointCount;
    int n = autoScale ? int(flowLength * lineSmoothness) : maxPoints;
    if (n < 2) n = 2;
    if (integrationDirection == 0 && n < 3) n = 3;
    return n;
}

// The stored maxPoints is the bare product, while the returned count has the minimum applied; use
// the return value to size anything.
int mGraphicVectorFieldFlowParams::calcMaxPoints() {
    if (flowType != 1 && autoScale) maxPoints = int(flowLength * lineSmoothness);
    return pointsPerLine();
}

// Counting in double keeps the product of three 64-bit counts from wrapping round to a small
// number that would pass the budget test.
double mGraphicVectorFieldFlowParams::seedCount() const {
    if (!useRake) return 0;
    if (useRandomRake) return double(seedCountTotal);
    return double(seedCountDimX) * double(seedCountDimY) * double(seedCountDimZ);
}

// A slot is 3 floats for the point, plus 4 for the colour when one is mapped. 64 seeds of 20
// points take 15360 bytes plain and 35840 mapped.
double mGraphicVectorFieldFlowParams::lineStoreBytes() const {
    const double perSlot = sizeof(float) * (colorMappedEntity > 0 ? 7 : 3);
    return seedCount() * double(pointsPerLine()) * perSlot;
}

// A store of exactly the budget still fits. The text is written only on refusal, and why may be
// null.
bool mGraphicVectorFieldFlowParams::lineStoreFits(std::string* why) const {
    const double bytes = lineStoreBytes();
    if (bytes <= kFlowLineStoreBudget) return true;
    if (why) {
        char text[256];
        std::snprintf(
            text, sizeof text,
            "%.0f seeds of %d points need %.0f MB of flow lines, more than the %.0f MB allowed",
            seedCount(), pointsPerLine(), bytes / (1024 * 1024),
            kFlowLineStoreBudget / (1024 * 1024));
        *why = text;
    }
    return false;
}

// Any single bound moving by more than the tolerance is enough; a move of exactly the tolerance is
// not.
bool mGraphicVectorFieldFlowParams::rakeExtentionChanged(const mGraphicVectorFieldFlowParams& o,
                                                         double tolerance) const {
    return std::fabs(rakeLonStart - o.rakeLonStart) > tolerance ||
           std::fabs(rakeLonEnd - o.rakeLonEnd) > tolerance ||
           std::fabs(rakeLatStart - o.rakeLatStart) > tolerance ||
           std::fabs(rakeLatEnd - o.rakeLatEnd) > tolerance;
}

// Rake moves of up to 0.1 degree do not count. Compare with the settings the lines were last
// integrated with, or a series of small moves will never add up to a change.
bool mGraphicVectorFieldFlowParams::dataParametersChanged(
    const mGraphicVectorFieldFlowParams& o) const {
    return flowType != o.flowType || useRandomRake != o.useRandomRake || useRake != o.useRake ||
           autoScale != o.autoScale || integrationDirection != o.integrationDirection ||
           flowLength != o.flowLength || lineSmoothness != o.lineSmoothness ||
           seedCountDimX != o.seedCountDimX || seedCountDimY != o.seedCountDimY ||
           seedCountDimZ != o.seedCountDimZ || seedCountTotal != o.seedCountTotal ||
           randomSeed != o.randomSeed ||
           std::fabs(seedDistributionBias - o.seedDistributionBias) > 1e-6f ||
           std::fabs(integrationAccuracy - o.integrationAccuracy) > 1e-6f ||
           rakeExtentionChanged(o, 0.1);
}

bool mGraphicVectorFieldFlowParams::displayParametersChanged(
    const mGraphicVectorFieldFlowParams& o) const {
    if (flowShape != o.flowShape) return true;
    // Diameters, diamond colour and lighting matter only for tubes and arrows; for curves and
    // points a change in them asks for no rebuild.
    const bool solid = flowShape == 0 || flowShape == 3;
    if (solid && (shapeDiameter != o.shapeDiameter || diamondDiameter != o.diamondDiameter ||
                  arrowheadDiameter != o.arrowheadDiameter || diamondColor != o.diamondColor ||
                  lighting != o.lighting))
        return true;
    return std::fabs(shapeOpacity - o.shapeOpacity) > 1e-6f ||
           verticalExaggeration != o.verticalExaggeration ||
           colorMappedEntity != o.colorMappedEntity || transferFunction != o.transferFunction;
}

// Flags go out as 0 or 1, and the blank before the line end belongs to the format.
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
    // Reading into a scratch object leaves p untouched when any number or the transfer function
    // fails; the caller sees the failure in the stream's state.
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
    // These flags were read as integers and only 1 sets them. Lighting is read straight into a
    // bool, so a number other than 0 or 1 there fails the whole read.
    r.useRandomRake = random == 1;
    r.useRake = rake == 1;
    r.autoScale = autoscale == 1;
    r.periodicX = px == 1;
    r.periodicY = py == 1;
    r.periodicZ = pz == 1;
    p = r;
    return in;
}
