#pragma once
// The field walk shared by read_grib2 and read_grib2_direct: reader state, field choice,
// unpacking and the grid header of each field.
#include <cstdio>

#include "data/micaps_data4.h"

// Mode 0 initialises the reader state; mode 1 delivers the next field of the file into grid
// and hands back the message, its section table (nine entries copied into sections) and the element
// index (row of the name table, or -1). Mode 1 results: 0 a field, -1 no further message, 1 grid
// not supported or unreadable (the field is skipped), 2 lack of memory, 4 parse or unpack failure.
int read_grib2_common(int mode, FILE* file, unsigned char** message, unsigned char** sections,
                      int* element_index, micaps_data4& grid, bool index_only);

namespace grib2 {

struct ImportRow {
    int id;  // physics element id
    const char* name;
    const char* description;
};
extern const ImportRow GB2NcepImportTable[22];
// Row of the name table whose short name equals name; -1 when none.
int import_row(const char* name);

// Level type name and unit of a fixed-surface type ("Isobaric", "hPa").
void level_names(int type, char* name, char* unit);
// Level value and level type code of the field from its surfaces and level text.
void field_level(unsigned char** sec, const char* level_text, int* level, int* level_type);
// "CMC", "BABJ", "NCEP" or "UnknownCenter".
const char* center_name(int center);

// Unpacks the field into n floats: our unpacker for the packings it knows, g2clib for the
// rest; missing points become UNDEFINED. 0, or 4 (reported).
int unpack_field(unsigned char* message, unsigned char** sec, int field_number, int message_number,
                 float* values, unsigned n);

// Converts n decoded values of the element (hPa, degrees Celsius, dagpm; missing 9999) into
// the grid's values and sets its contour fields. 0, or 2 on lack of memory.
int convert_values(int element_id, const float* values, unsigned n, micaps_data4& grid);

// Last inventory text written by the reader (30000 octets).
extern char inv_out[30000];
// Message number, field number and centre of the last field delivered.
int current_message_number();
int current_field_number();
int current_field_count();
long current_message_position();
int current_center();

}  // namespace grib2
