#pragma once
// The vocabulary of gridded quantities: physics element ids, level types of model elements
// and the quantities that can be derived from what a model file holds.

struct tagPhysicsElement {
    int id;
    const char* name;
    const char* description;
};

struct tagLevelCodec {
    int code;
    const char* name;
    const char* unit;
};

struct tagDerivedElement {
    int id;
    char name[32];
    char description[128];
    int source_level_type;
    int source_count;
    int sources[46];
    int target_level_type;
    int target_level_count;  // 0: the template's levels
    int target_levels[46];
};

extern const tagPhysicsElement physicsElementDictionary[47];
extern const tagLevelCodec levelCodecTable[16];
extern const tagDerivedElement umDerivedElements[24];

// The row of a level type code, or null.
const tagLevelCodec* findLevelCodec(int code);
