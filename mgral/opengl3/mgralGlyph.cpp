/*
 * Copies advance and outline box from a loaded slot, dividing FreeType's 1/64 pixels by 64: 672
 * becomes 10.5. A null slot leaves zeros.
 */
#include "mgral/opengl3/mgralGlyph.h"

#include FT_OUTLINE_H

mgralGlyph::mgralGlyph(FT_GlyphSlot slot)
    : advance{0, 0, 0}, lower{0, 0, 0}, upper{0, 0, 0}, error(0) {
    if (!slot) return;
    advance = {slot->advance.x / 64.0f, slot->advance.y / 64.0f, 0.0f};
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    lower = {box.xMin / 64.0f, box.yMin / 64.0f, 0.0f};
    upper = {box.xMax / 64.0f, box.yMax / 64.0f, 0.0f};
}

mgralGlyph::~mgralGlyph() {}
