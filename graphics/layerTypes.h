#ifndef GRAPHICS_LAYERTYPES_H
#define GRAPHICS_LAYERTYPES_H
// What the layer list and the layers know of a layer type code: the pass it is drawn in,
// whether it is a dataset of sub-layers, what restoring does with it and which session blocks
// its layer writes. One row per code; the program's layer-kind table (app/layerKinds.cpp) says
// how a file of the code is read, and a test walks both tables for every code.

// The codes the layers and the layer list name themselves.
constexpr int kSoundingLayerType = 5;
constexpr int kGridLayerType = 4;
constexpr int kWindLayerType = 11;
constexpr int kPictureLayerType = 13;
constexpr int kChartLayerType = 14;         // the drawing chart drawn elements go into
constexpr int kCrossSectionLayerType = 18;  // takes the cross line
constexpr int kSectionGridLayerType = 24;   // a field of a cross section
constexpr int kVolumeLayerType = 120;
constexpr int kIsosurfaceLayerType = 121;
constexpr int kFlowLayerType = 123;
constexpr int kCycloneTrackLayerType = 207;
// A dataset's code names the reader of its file.
constexpr int kNetcdfLayerType = 105;
constexpr int kGrib1LayerType = 106;
constexpr int kGrib2LayerType = 107;
constexpr int kEccodesLayerType = 108;
constexpr int kGradsLayerType = 109;

enum LayerTypeFlag : unsigned {
    TYPE_IMAGE = 1u,       // a picture, drawn in the first pass under the other layers
    TYPE_DATASET = 2u,     // a dataset whose sub-layers show its fields
    TYPE_EDITABLE = 4u,    // drawn elements go into it
    TYPE_CURRENT = 8u,     // restoring makes it current and lets it take its settings again
    TYPE_CARRIES = 16u,    // as a dataset's sub-layer it keeps its settings when read again
    TYPE_SHADED = 32u,     // sorted with the pictures when one of its isolines is shaded
    TYPE_LAST = 64u,       // sorted after every other layer (drawn through the others)
    TYPE_SUB_ONLY = 128u,  // only a sub-layer of a dataset or cross section: no file opens it
};

// The session blocks a layer writes after its name line, in this order.
enum SessionBlock : unsigned {
    BLOCK_CONTOURS = 1u << 0,        // the contour entries
    BLOCK_SURFACE = 1u << 1,         // surface plot settings
    BLOCK_UPPERAIR = 1u << 2,        // upper-air plot settings
    BLOCK_STATION = 1u << 3,         // station plot settings
    BLOCK_WIND = 1u << 4,            // wind field settings
    BLOCK_CHART = 1u << 5,           // the chart's autosave path and style
    BLOCK_SOUNDING = 1u << 6,        // the diagram's settings
    BLOCK_TYPHOON = 1u << 7,         // track settings
    BLOCK_CITYFORECAST = 1u << 8,    // forecast plot settings
    BLOCK_PICTURE = 1u << 9,         // the palette of a picture
    BLOCK_CHANNELS = 1u << 10,       // the palettes and shown channel of a picture of channels
    BLOCK_SUB_LAYERS = 1u << 11,     // a dataset's sub-layer list
    BLOCK_CROSS_SECTION = 1u << 12,  // the line, levels, source and sub-layer list
    BLOCK_VOLUME = 1u << 13,         // volume rendering settings
    BLOCK_ISOSURFACE = 1u << 14,     // isosurface settings
    BLOCK_FLOW = 1u << 15,           // flow line settings and their components
    BLOCK_SHAPE = 1u << 16,          // the line and fill style of a shapefile
};

struct LayerType {
    int code;
    unsigned flags;   // LayerTypeFlag
    unsigned blocks;  // SessionBlock
};

// The row of a code, or null when the code names no layer.
const LayerType* layer_type_row(int code);
// Every row, in code order; `count` is set to their number.
const LayerType* layer_type_rows(int* count);
// Whether the code's row has the flag (false for a code without a row).
bool layer_type_is(int code, LayerTypeFlag flag);
// Whether a layer listed under the code writes the block.
bool layer_type_writes(int code, SessionBlock block);

#endif
