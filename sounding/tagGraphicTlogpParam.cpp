/*
 * Supplies the default styles of the diagram elements, maps profile elements to show-flag bits and
 * stores styles as text. Styles are written and read by position, without names, so saved text
 * depends on the order of tlogpElement.
 */
#include "sounding/tagGraphicTlogpParam.h"

namespace {

struct ElementDefault {
    bool visible;
    unsigned int color;
    int width, style;
};

// Indexed by tlogpElement: a new enumerator needs its row at the same position, or later elements
// take their neighbour's style.
const ElementDefault kDefaults[TLOGP_ELEMENT_COUNT] = {
    {false, 0x808080, 0, 1},  {true, 0xff7c80, 1, 1},    {true, 0x9cc69c, 2, 2},
    {true, 0x6699ff, 1, 2},   {true, 0xff984807, 2, 1},  {true, 0xff0000ff, 2, 1},
    {true, 0xff00b050, 2, 1}, {false, 0xff0000ff, 1, 1}, {true, 0xff7030a0, 3, 1},
    {false, 0x6699ff, 2, 1},  {false, 0xff9900, 2, 1},   {false, 0x00b050, 2, 1},
    {false, 0x006666, 2, 1},  {false, 0xff7c80, 2, 1},   {false, 0xcc9900, 2, 1},
    {false, 0x9cc69c, 2, 1},  {false, 0xcc9900, 2, 1},   {false, 0x996633, 2, 1},
    {false, 0x953735, 2, 1},  {false, 0xff00b050, 2, 1}, {false, 0xffff0000, 2, 1},
    {false, 0xff00b050, 2, 1}};

}  // namespace

void tagGraphicTlogpParam::init() {
    for (int i = 0; i < TLOGP_ELEMENT_COUNT; ++i)
        element[i] = {kDefaults[i].visible, kDefaults[i].color, kDefaults[i].width,
                      kDefaults[i].style};
}

// TLOGP_E is 11, so the first range gives 1 << (11 - 9 + 4) = 0x40, which is TLOGP_SHOW_E. The
// ranges rely on enum and flags keeping the same order.
int tlogp_profile_show_bit(int element) {
    // Elements 9..15 follow bits 4..10, 16..18 bits 12..14, 19..21 bits 16..18.
    if (element >= TLOGP_Q && element <= TLOGP_THETA_SES) return 1 << (element - TLOGP_Q + 4);
    if (element >= TLOGP_TD && element <= TLOGP_TSIGMAS) return 1 << (element - TLOGP_TD + 12);
    if (element >= TLOGP_RH && element <= TLOGP_TW) return 1 << (element - TLOGP_RH + 16);
    // Elements outside the three ranges have no bit here.
    return 0;
}

std::ostream& operator<<(std::ostream& out, const tlogpGraphicsElementProperties& e) {
    return out << (e.visible ? 1 : 0) << ' ' << e.color << ' ' << e.lineWidth << ' ' << e.lineStyle;
}

std::istream& operator>>(std::istream& in, tlogpGraphicsElementProperties& e) {
    int visible = 0;
    unsigned int color = 0;
    int width = 0, style = 0;
    // Assigned only once all four fields parse, so a bad line leaves the old style whole.
    if (in >> visible >> color >> width >> style) e = {visible == 1, color, width, style};
    return in;
}

std::ostream& operator<<(std::ostream& out, const tagGraphicTlogpParam& p) {
    for (const auto& e : p.element) out << e << std::endl;
    return out;
}

std::istream& operator>>(std::istream& in, tagGraphicTlogpParam& p) {
    // After a failed read the stream stays failed: earlier elements are already replaced, later
    // ones keep their styles.
    for (auto& e : p.element) in >> e;
    return in;
}
