#ifndef LAYERS_CHART_MSYNOPTICCHARTCODES_H
#define LAYERS_CHART_MSYNOPTICCHARTCODES_H

// Between the element codes of a MICAPS type-14 file and the drawing tool
// codes of the chart's elements.

// Drawing tool code of a line symbol code; 0 when the code is not known.
int chart_line_code_read(int micaps_code);

enum CHART_POINT_KIND {
    CHART_POINT_UNKNOWN,
    CHART_POINT_SYMBOL,
    CHART_POINT_WIND,
    CHART_POINT_ANNOTATION,
    CHART_POINT_CENTRE
};
// Kind and drawing tool code of a point symbol code (SYMBOLS section).
CHART_POINT_KIND chart_point_code_read(int micaps_code, int* code);
// Letter of a centre text code 161-164 ("G", "D", "N", "L").
const char* chart_centre_letter(int code);

enum { CHART_CODE_NO_ENTRY = -2, CHART_CODE_NOT_WRITTEN = -1 };
// The MICAPS code written for a drawing tool code: CHART_CODE_NOT_WRITTEN where the
// table holds -1, CHART_CODE_NO_ENTRY for a code outside it. index gets code - 101
// or code - 201.
int chart_code_written(int code, int* index);

// NOTES_SYMBOL codes other than 48 that make no element and need no message.
bool chart_note_code_ignored(int micaps_code);

#endif
