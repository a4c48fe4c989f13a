#ifndef VOLUME_FLOWVERTICALSCALE_H
#define VOLUME_FLOWVERTICALSCALE_H

#include <vector>

#include "data/UniversalModel.h"

// Flow lines are integrated in grid index space, where the horizontal wind
// (m/s) is taken as columns and rows per unit time. On pressure levels
// (level type 100) the vertical component is omega (Pa/s, positive
// downwards); it becomes the speed that moves as many levels per unit time
// as the air climbs, on the horizontal wind's scale:
//   w = -omega * column width (m) / pressure step of the level (Pa),
// the column width taken at the equator and the pressure step centred on
// the level among the shared levels (bottom first). Other level types and
// missing values are kept as they are.
tagUniversalModelTemporalData flow_vertical_component(const tagUniversalModelTemporalData& w,
                                                      const std::vector<int>& sharedLevels,
                                                      int levelType);

#endif
