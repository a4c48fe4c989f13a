#ifndef LAYERS_CHART_MDRAWINGLAYERMAKERS_H
#define LAYERS_CHART_MDRAWINGLAYERMAKERS_H

// Registers with the layer list the makers of the layers that drawn elements
// go into: an empty synoptic chart (14) and an empty cross-section layer (18).
void register_drawing_layer_makers();

#endif
