#pragma once
// A hand-analysed synoptic chart (MICAPS type 14): lines and fronts, line symbols, point
// symbols, closed contours, notes and line symbols with display properties. Copies are deep;
// each section's count is the size of its list.
#include <vector>

#include "data/isolineRecords.h"

struct tag_isolinex {
    double value = 0;                       // the number of its label text, 0 without label
    int closed = 0;                         // 1 for closed contours
    std::vector<tag_isoline_node> nodes;    // longitude, latitude
    std::vector<tag_isoline_label> labels;  // positions, each with the label text
    int line_width = 1;
};

struct tag_linesymbol {
    int type = 0;
    int line_width = 1;
    std::vector<tag_isoline_node> nodes;
    std::vector<tag_isoline_label> labels;
};

struct tag_pointsymbol {
    int type = 0;
    double x = 0, y = 0;  // longitude, latitude
    float value = 0;
    char text[132] = {0};
};

struct tag_textsymbol {
    int type = 0;  // 48: a text note
    double x = 0, y = 0, z = 0;
    int text_length = 0;
    char text[128] = {0};
    int value1 = 0, value2 = 0;
    char font[32] = {0};
    int text_size = 0;
    int value3 = 0;
    unsigned color = 0;  // 0xAARRGGBB from the file's four bytes, the first most significant
};

struct tag_linesymbolex {
    int type = 0;
    int line_width = 1;
    std::vector<tag_isoline_node> nodes;
    std::vector<tag_isoline_label> labels;
    unsigned color = 0;
    int line_style = 0;  // stored code (0 to 7)
    int value = 0;
};

class micaps_data14 {
  public:
    char description[128] = {0};
    int year = 0, month = 0, day = 0, hour = 0, forecast_period = 0;
    std::vector<tag_isolinex> lines;
    std::vector<tag_isolinex> closed_contours;
    std::vector<tag_linesymbol> line_symbols;
    std::vector<tag_pointsymbol> point_symbols;
    std::vector<tag_textsymbol> notes;
    std::vector<tag_linesymbolex> property_lines;

    void clear();
};

// 0 on success, -1 on failure.
int read_datatype14(const char* path, micaps_data14& chart);
int write_datatype14(const char* path, const micaps_data14& chart);

// Line style codes of the file (0 to 4) and of the record (0 to 7).
int linestyle_from_file(int file_code);
int linestyle_to_file(int stored_code);
