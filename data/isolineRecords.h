#pragma once
// Nodes and labels of a traced line: shared by the isoline analysis and the chart readers.

struct tag_isoline_node {
    double x = 0, y = 0;
    bool end_flag = false;  // isolines: first and last node; polygons: always false
};

struct tag_isoline_label {
    double x = 0, y = 0;  // anchor
    double angle = 0;     // degrees, direction of the line at the label
    char text[16] = {0};  // the level, NUL-terminated
};
