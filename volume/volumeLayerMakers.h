#ifndef VOLUME_VOLUMELAYERMAKERS_H
#define VOLUME_VOLUMELAYERMAKERS_H

// Registers the makers of the volume (120), isosurface (121) and flow-line
// (123) sub-layers with the model layers; called once at start-up.
void register_volume_layer_makers();

#endif
