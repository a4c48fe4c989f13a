/*
 * Translates between the element codes of the record and the drawing tool codes by table lookup.
 * Reading scans lists of pairs, and for points the outcome also names the kind of element to
 * build; writing indexes two arrays directly by tool code. The two directions are not exact
 * inverses, because several record codes can share a tool code: 2 and 6 are both read as 145, and
 * 145 is written as 2. A new code needs an entry in both directions to survive a read and a write.
 */
#include "layers/chart/mSynopticChartCodes.h"

namespace {

struct Pair {
    int from, to;
};

const Pair kLinesRead[] = {{0, 141},    {2, 145},    {6, 145},    {3, 142},    {7, 142},
                           {4, 144},    {8, 144},    {5, 143},    {9, 143},    {18, 222},
                           {19, 210},   {38, 149},   {39, 148},   {1101, 151}, {1102, 147},
                           {1110, 146}, {1114, 236}, {1115, 237}, {1124, 248}, {1212, 241},
                           {1215, 242}, {1216, 216}, {1217, 240}, {1219, 205}, {1220, 228},
                           {1221, 243}, {1222, 244}, {1224, 217}, {1225, 235}, {1226, 239}};

const Pair kSymbolsRead[] = {
    {21, 124}, {22, 123}, {23, 122}, {24, 121},  {25, 118},  {26, 112},  {27, 119}, {28, 120},
    {29, 134}, {30, 135}, {31, 137}, {32, 136},  {37, 140},  {43, 101},  {44, 138}, {68, 138},
    {45, 128}, {46, 129}, {47, 113}, {50, 131},  {51, 132},  {52, 133},  {55, 114}, {64, 115},
    {65, 126}, {66, 125}, {71, 224}, {201, 127}, {211, 130}, {221, 116}, {231, 117}};

const Pair kWindsRead[] = {{33, 105},  {34, 107},  {35, 108}, {36, 104},  {39, 102},
                           {40, 103},  {41, 106},  {42, 139}, {101, 109}, {102, 110},
                           {103, 111}, {104, 234}, {105, 211}};

// Indexed by code - 101 (codes 101 to 164).
const int kWritten1[64] = {
    43,  39, 40,   36, 33, 41, 34, 35, 101, 102, 103, 26, 47, 55,   64,   221,  // 101-116
    231, 25, 27,   28, 24, 23, 22, 21, 66,  65,  201, 45, 46, 211,  50,   51,   // 117-132
    52,  29, 30,   32, 31, 44, 42, 37, 0,   3,   5,   4,  2,  1110, 1102, 39,   // 133-148
    38,  -1, 1101, 48, -1, -1, -1, -1, -1,  -1,  -1,  -1, 60, 61,   62,   63};  // 149-164

// Indexed by code - 201 (codes 201 to 248).
const int kWritten2[48] = {
    0,    0,    0,    0,    1219, 0,    3,    4,    0,  19,  105,  31,     // 201-212
    0,    0,    0,    1216, 1224, 1224, 5,    2,    0,  18,  32,   71,     // 213-224
    0,    0,    0,    1220, -1,   -1,   -1,   -1,   48, 104, 1225, 1114,   // 225-236
    1115, 1102, 1226, 1217, 1212, 1215, 1221, 1222, 0,  0,   0,    1124};  // 237-248

// The first match wins, and 0 stands for no match, so no pair may map to tool code 0. A record
// code of 0 is valid input: it is read as 141.
int find(const Pair* table, int n, int code) {
    for (int i = 0; i < n; ++i)
        if (table[i].from == code) return table[i].to;
    return 0;
}

}  // namespace

int chart_line_code_read(int micaps_code) {
    return find(kLinesRead, sizeof kLinesRead / sizeof kLinesRead[0], micaps_code);
}

CHART_POINT_KIND chart_point_code_read(int micaps_code, int* code) {
    if ((*code = find(kSymbolsRead, sizeof kSymbolsRead / sizeof kSymbolsRead[0], micaps_code)))
        return CHART_POINT_SYMBOL;
    if ((*code = find(kWindsRead, sizeof kWindsRead / sizeof kWindsRead[0], micaps_code)))
        return CHART_POINT_WIND;
    if (micaps_code == 48) {
        *code = 152;
        return CHART_POINT_ANNOTATION;
    }
    // 62 becomes 161 + 2 = 163, the code whose letter is N.
    if (micaps_code >= 60 && micaps_code <= 63) {
        *code = 161 + (micaps_code - 60);
        return CHART_POINT_CENTRE;
    }
    *code = 0;
    return CHART_POINT_UNKNOWN;
}

const char* chart_centre_letter(int code) {
    static const char* const letters[4] = {"G", "D", "N", "L"};
    return code >= 161 && code <= 164 ? letters[code - 161] : "";
}

// index is set even when the code has no entry, since written_code prints it in its messages. Tool
// code 100 takes the second branch with index -101, which is why that branch also tests the lower
// bound; 170 gives 69, past the 64 entries, and stays CHART_CODE_NO_ENTRY. A result of 0 is a real
// code, so only negative values mean that there is nothing to write.
int chart_code_written(int code, int* index) {
    int written = CHART_CODE_NO_ENTRY;
    if (code >= 101 && code <= 200) {
        *index = code - 101;
        if (*index < 64) written = kWritten1[*index];
    } else {
        *index = code - 201;
        if (*index >= 0 && *index < 48) written = kWritten2[*index];
    }
    return written;
}

bool chart_note_code_ignored(int c) {
    return (c >= 21 && c <= 37) || (c >= 39 && c <= 47) || (c >= 50 && c <= 52) || c == 55 ||
           (c >= 60 && c <= 66) || c == 68 || c == 71 || (c >= 101 && c <= 105) || c == 201 ||
           c == 211 || c == 221 || c == 231;
}
