#pragma once
// Finding GRIB edition 2 messages in a file, reading them whole and splitting them
// into the sections of each field. The message buffer is process-wide: one message
// (of one file) is current at a time.
#include <cstdio>

namespace grib2 {

// Section table of a field: first octet of sections 0..7, [8] the end section "7777".
typedef unsigned char* Sections[9];

// Reports a decoder error on stderr ("*** FATAL ERROR: ... ***") and returns.
void fatal_error(const char* format, const char* text);
void fatal_error_i(const char* format, int value);

// Finds the first edition-2 message at or after *pos and reads it into the buffer.
// Out: *pos its offset, *len its length in octets, *num_submsgs its field count.
// Damaged messages are reported and skipped. Returns null (and *len 0) when none is left.
unsigned char* rd_grib2_msg(FILE* file, long* pos, long* len, int* num_submsgs);

// The search behind rd_grib2_msg: reads blocks of buf_len octets into buffer from *pos on.
// Returns the "GRIB" inside buffer with *pos advanced to it and *len set, or null.
unsigned char* seek_grib2(FILE* file, long* pos, long* len, unsigned char* buffer, int buf_len,
                          long* n_bytes);

int parse_1st_msg(Sections sec);   // 0, or 1 on failure
int parse_next_msg(Sections sec);  // 0, or 1 when no further field or on failure

unsigned char* current_message();  // null when none
long current_message_length();

// Length of section n of the field (0 when absent); section 0 is 16, section 8 is 4.
unsigned section_length(const Sections sec, int n);
// Whether section n exists and holds the octets [offset, offset + width).
bool section_has(const Sections sec, int n, unsigned offset, unsigned width);

}  // namespace grib2
