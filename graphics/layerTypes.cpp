/*
 * Answers questions about a layer type code from one constant table, in which a row joins the code
 * to two bit masks, one of traits and one of session blocks. The yes/no queries first fetch the
 * row and then test a bit in the matching mask, so a code without a row simply gets false. The
 * table has static lifetime and is never changed, so callers may keep the row pointers they
 * receive and must not free them.
 */
#include "graphics/layerTypes.h"

namespace {

// Unsigned copies of the enumerators under short names, which keep a table row on one line; the
// masks are joined with |.
constexpr unsigned IMAGE = TYPE_IMAGE, DATASET = TYPE_DATASET, EDITABLE = TYPE_EDITABLE,
                   CURRENT = TYPE_CURRENT, CARRIES = TYPE_CARRIES, SHADED = TYPE_SHADED,
                   LAST = TYPE_LAST, SUB_ONLY = TYPE_SUB_ONLY;
constexpr unsigned CONTOURS = BLOCK_CONTOURS;

// clang-format off
const LayerType kLayerTypes[] = {
  // code flags                            blocks
    {1,   CURRENT,                         CONTOURS | BLOCK_SURFACE},
    {2,   CURRENT,                         CONTOURS | BLOCK_UPPERAIR},
    {3,   CURRENT,                         CONTOURS | BLOCK_STATION},
    {4,   CURRENT | CARRIES | SHADED,      CONTOURS},
    {5,   0,                               BLOCK_SOUNDING},
    {7,   0,                               BLOCK_TYPHOON},
    {8,   0,                               BLOCK_CITYFORECAST},
    {10,  0,                               0},
    {11,  CURRENT | CARRIES,               CONTOURS | BLOCK_WIND},
    {13,  IMAGE,                           BLOCK_PICTURE},
    {14,  EDITABLE,                        CONTOURS | BLOCK_CHART},
    {17,  0,                               0},
    {18,  EDITABLE,                        BLOCK_CROSS_SECTION},
    {24,  SUB_ONLY,                        CONTOURS},
    {31,  CURRENT,                         CONTOURS | BLOCK_SURFACE},
    {100, IMAGE,                           BLOCK_PICTURE},
    {101, IMAGE,                           BLOCK_PICTURE},
    {102, IMAGE,                           BLOCK_CHANNELS},
    {103, IMAGE,                           BLOCK_CHANNELS},
    {104, IMAGE,                           BLOCK_CHANNELS},
    {105, DATASET,                         BLOCK_SUB_LAYERS},
    {106, DATASET,                         BLOCK_SUB_LAYERS},
    {107, DATASET,                         BLOCK_SUB_LAYERS},
    {108, DATASET,                         BLOCK_SUB_LAYERS},
    {109, DATASET,                         BLOCK_SUB_LAYERS},
    {111, 0,                               0},
    {112, 0,                               BLOCK_SHAPE},
    {113, 0,                               0},
    {114, 0,                               0},
    {118, 0,                               0},
    {120, SUB_ONLY | LAST,                 BLOCK_VOLUME},
    {121, SUB_ONLY | LAST,                 BLOCK_ISOSURFACE},
    {123, SUB_ONLY,                        BLOCK_FLOW},
    {201, DATASET,                         BLOCK_SUB_LAYERS},
    {207, 0,                               0},
};
// clang-format on

}  // namespace

// A linear scan that returns the first match, so a second row with the same code would never be
// found. Code 6 has no row and gives null, which callers must check before using the result.
const LayerType* layer_type_row(int code) {
    for (const LayerType& row : kLayerTypes)
        if (row.code == code) return &row;
    return nullptr;
}

// `count` may be null when the caller does not want the number; it is computed from the array, so
// adding a row needs no other change here.
const LayerType* layer_type_rows(int* count) {
    if (count) *count = int(sizeof kLayerTypes / sizeof kLayerTypes[0]);
    return kLayerTypes;
}

bool layer_type_is(int code, LayerTypeFlag flag) {
    const LayerType* row = layer_type_row(code);
    // The row is tested before its mask is read. For code 4 the flags are 8 | 16 | 32 = 56, so
    // TYPE_SHADED (32) gives true and TYPE_IMAGE (1) gives false.
    return row && (row->flags & flag);
}

bool layer_type_writes(int code, SessionBlock block) {
    const LayerType* row = layer_type_row(code);
    // Code 14 has blocks 1 | 32 = 33: BLOCK_CHART (32) is found and BLOCK_WIND (16) is not.
    return row && (row->blocks & block);
}
