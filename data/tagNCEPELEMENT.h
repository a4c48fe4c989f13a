#pragma once
// A row of an import table: a format's short name and the physics element id it stands for.
struct tagNCEPELEMENT {
    int id;  // physics element id, -1 for none
    const char* name;
    const char* description;  // may be null
};
