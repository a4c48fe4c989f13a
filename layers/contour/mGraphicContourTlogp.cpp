/*
 * Passes everything to the base class and calls init() from its own body, where virtual calls
 * already reach this class's overrides; projection changes are ignored.
 */
#include "layers/contour/mGraphicContourTlogp.h"

mGraphicContourTlogp::mGraphicContourTlogp(const micaps_data4& grid, const micaps_data4& filled,
                                           const tag_isoline_layer& traced,
                                           const tagGraphicContourParam& param,
                                           CoordinateConverter* converter)
    : mGraphicContour(grid, filled, traced, param, converter) {
    init();
}

mGraphicContourTlogp::~mGraphicContourTlogp() {}

void mGraphicContourTlogp::OnProjChange() {}
