#pragma once
// Opening the option dialog of one layer, by its layer type code, until the layer manager
// window takes this over.
class QWidget;

// Opens the option dialog of layer layerIndex of gl_man, or with subLayerIndex k > 0 of
// sub-layer k - 1 of that model layer, as a modal child of parent. The dialog is deleted
// once exec returns, and the canvas repaints. False when the layer has no dialog: an index
// out of range, a type without one yet, or a grid layer without contour entries (a station
// layer opens its dialog with or without them).
bool setupOneGraphicsLayer(int layerIndex, int subLayerIndex, QWidget* parent);
