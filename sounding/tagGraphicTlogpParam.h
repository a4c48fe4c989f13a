// Drawing styles of the 22 elements of a T-logP diagram.
#ifndef TALVIX_SOUNDING_TAGGRAPHICTLOGPPARAM_H
#define TALVIX_SOUNDING_TAGGRAPHICTLOGPPARAM_H

#include <istream>
#include <ostream>

enum tlogpElement {
    TLOGP_GRID = 0,
    TLOGP_DRY_ADIABAT,
    TLOGP_WET_ADIABAT,
    TLOGP_ISO_HUMIDITY,
    TLOGP_STATUS,
    TLOGP_STRAT,
    TLOGP_STRAT_DEW_POINT,
    TLOGP_WIND,
    TLOGP_SPECIAL_HEIGHT,
    TLOGP_Q,
    TLOGP_QS,
    TLOGP_E,
    TLOGP_ES,
    TLOGP_THETA,
    TLOGP_THETA_SE,
    TLOGP_THETA_SES,
    TLOGP_TD,
    TLOGP_TSIGMA,
    TLOGP_TSIGMAS,
    TLOGP_RH,
    TLOGP_F,
    TLOGP_TW,
    TLOGP_ELEMENT_COUNT
};

// Bits of mGraphicTlogp::show_flag.
enum tlogpShowFlag {
    TLOGP_SHOW_DIAGRAM = 0x1,
    TLOGP_SHOW_Q = 0x10,
    TLOGP_SHOW_QS = 0x20,
    TLOGP_SHOW_E = 0x40,
    TLOGP_SHOW_ES = 0x80,
    TLOGP_SHOW_THETA = 0x100,
    TLOGP_SHOW_THETA_SE = 0x200,
    TLOGP_SHOW_THETA_SES = 0x400,
    TLOGP_SHOW_TD = 0x1000,
    TLOGP_SHOW_TSIGMA = 0x2000,
    TLOGP_SHOW_TSIGMAS = 0x4000,
    TLOGP_SHOW_RH = 0x10000,
    TLOGP_SHOW_F = 0x20000,
    TLOGP_SHOW_TW = 0x40000
};

struct tlogpGraphicsElementProperties {
    bool visible;
    unsigned int color;  // 0xAARRGGBB; only red, green and blue are used
    int lineWidth;       // pixels
    int lineStyle;       // 1 solid, anything else dashed
};

struct tagGraphicTlogpParam {
    tlogpGraphicsElementProperties element[TLOGP_ELEMENT_COUNT];

    void init();  // the default styles
    tlogpGraphicsElementProperties& operator[](int i) { return element[i]; }
    const tlogpGraphicsElementProperties& operator[](int i) const { return element[i]; }
};

// The show-flag bit each profile element (9 to 21) follows.
int tlogp_profile_show_bit(int element);

// One line "visible color lineWidth lineStyle" per element.
std::ostream& operator<<(std::ostream& out, const tlogpGraphicsElementProperties& e);
std::istream& operator>>(std::istream& in, tlogpGraphicsElementProperties& e);
std::ostream& operator<<(std::ostream& out, const tagGraphicTlogpParam& p);
std::istream& operator>>(std::istream& in, tagGraphicTlogpParam& p);

#endif
