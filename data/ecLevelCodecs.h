#pragma once
// ecCodes' typeOfLevel names with their level type codes (unit null where ecCodes has none).
#include "data/umDictionaries.h"

extern const tagLevelCodec EcLevelCodecTable[35];
