/*
 * Builds a chart line as a composite around one line child, and answers questions about its colour
 * from that child and about its name from the code. Both constructors pass the same code to the
 * composite and its line, so the two start out in agreement.
 */
#include "graphics/chart/mGraphicIsoline.h"

#include "graphics/chart/mGraphicLinestrip.h"

// The line is made first, so it has the lower id and the isoline the next one.
mGraphicIsoline::mGraphicIsoline(int c, int count, const float* lon, const float* lat) : code(c) {
    Add(new mGraphicLinestrip(c, count, lon, lat));
    take_new_id();
}

mGraphicIsoline::mGraphicIsoline(int c, int count, const float* lon, const float* lat,
                                 unsigned int colour, int width, int style)
    : code(c) {
    Add(new mGraphicLinestrip(c, count, lon, lat, colour, width, style));
    take_new_id();
}

mGraphicComponent* mGraphicIsoline::Clone() const { return new mGraphicIsoline(*this); }

unsigned int mGraphicIsoline::color() const {
    // Matches on the child's name and not its position, stepping over null children.
    for (const mGraphicComponent* child : children)
        if (child && child->name() == "linestrip") return child->color();
    return 0;
}

std::string mGraphicIsoline::name() const {
    if (code == 156) return "isoline";
    if (code == 150) return "closed_isoline";
    return "isolinex";
}
