#pragma once
// Settings the objective-analysis driver hands to a scheme.
struct tagDAPARAM {
    int element_kind;  // physics element id: 0 sea-level pressure, 1 geopotential height, 2
                       // temperature, ...
    int level;         // hPa; above 999 (2000) for surface data
    int smooth;        // 1: smooth the analysed field
};
