/*
 * Supplies the constant table pairing level type names with codes, plus units for the two isobaric
 * surface entries.
 */
#include "data/ecLevelCodecs.h"

// The header's extern declaration gives this const array external linkage, so the include must
// stay. The row count must match the 35 declared there. Rows are not sorted by code (210 stands
// between 100 and 101), so a lookup by code cannot use binary search.
const tagLevelCodec EcLevelCodecTable[35] = {
    {1, "surface", nullptr}, {2, "cloudBase", nullptr}, {3, "cloudTop", nullptr},
    {4, "isothermZero", nullptr}, {5, "adiabaticCondensation", nullptr}, {6, "maxWind", nullptr},
    {7, "tropopause", nullptr}, {8, "nominalTop", nullptr}, {9, "seaBottom", nullptr},
    {100, "isobaricInhPa", "hPa"}, {210, "isobaricInPa", "Pa"}, {101, "isobaricLayer", nullptr},
    {102, "meanSea", nullptr}, {121, "isobaricLayerHighPrecision", nullptr},
    {141, "isobaricLayerMixedPrecision", nullptr}, {103, "heightAboveSea", nullptr},
    {104, "heightAboveSeaLayer", nullptr}, {125, "heightAboveGroundHighPrecision", nullptr},
    {105, "heightAboveGround", nullptr}, {106, "heightAboveGroundLayer", nullptr}, {107, "sigma", nullptr},
    {108, "sigmaLayer", nullptr}, {128, "sigmaLayerHighPrecision", nullptr}, {109, "hybrid", nullptr},
    {110, "hybridLayer", nullptr}, {111, "depthBelowLand", nullptr}, {112, "depthBelowLandLayer", nullptr},
    {113, "theta", nullptr}, {114, "thetaLayer", nullptr}, {115, "pressureFromGround", nullptr},
    {116, "pressureFromGroundLayer", nullptr}, {117, "potentialVorticity", nullptr},
    {160, "depthBelowSea", nullptr}, {200, "entireAtmosphere", nullptr}, {201, "entireOcean", nullptr},
};
