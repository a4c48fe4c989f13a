/*
 * Finds edition 2 messages in a file, loads one at a time into a shared buffer and splits it into
 * a section table for each field. The order of calls is rd_grib2_msg, then parse_1st_msg, then
 * parse_next_msg with the table just filled until it returns 1. The tables point into the buffer,
 * so the next rd_grib2_msg makes them stale. Sections that a field does not repeat are carried
 * over from the field before it. The state is process-wide and has no locking.
 */
#include "data/grib2/grib2_message.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "data/grib2/grib2_numbers.h"
#include "util/mReaderMessage.h"

namespace grib2 {

namespace {

// The search reads into the start of the message buffer, so this must not exceed the buffer's
// initial 65536 octets.
const int SEARCH_BLOCK = 2048;
const long MIN_MESSAGE = 20;  // section 0 and the end section

// Owns the memory; msg and the section tables are pointers into it.
unsigned char* buffer = nullptr;
long buffer_size = 0;
unsigned char* msg = nullptr;
long msg_len = 0;
// The sections seen most recently during a walk; copied to the caller once a field is complete.
Sections table = {};
// The last section 6 that carried its own bitmap, which a later field of the message can refer to.
unsigned char* last_bitmap = nullptr;
bool grib1_warned = false;

// Lowest acceptable length of each section (section number 1..7).
const unsigned MIN_SECTION[8] = {16, 21, 5, 14, 9, 11, 6, 5};

// Address of the closing "7777"; needs a current message.
unsigned char* msg_end() { return msg + msg_len - 4; }

const long PAGE = 4096;

// The memory comes from posix_memalign, so it is released with free.
unsigned char* page_aligned(long size) {
    void* p = nullptr;
    return posix_memalign(&p, size_t(PAGE), size_t(size)) == 0 ? static_cast<unsigned char*>(p)
                                                               : nullptr;
}

}  // namespace

void fatal_error(const char* format, const char* text) {
    reader_message("\n*** FATAL ERROR: ");
    reader_message(format, text);
    reader_message(" ***\n\n");
}

void fatal_error_i(const char* format, int value) {
    reader_message("\n*** FATAL ERROR: ");
    reader_message(format, value);
    reader_message(" ***\n\n");
}

unsigned char* current_message() { return msg; }
long current_message_length() { return msg_len; }

unsigned section_length(const Sections sec, int n) {
    if (n < 0 || n > 8 || !sec[n]) return 0;
    // Sections 0 and 8 do not begin with a length field, so their lengths are fixed here.
    if (n == 0) return 16;
    if (n == 8) return 4;
    return uint4(sec[n]);
}

// Added in 64 bits so that a huge offset cannot wrap round and appear to fit.
bool section_has(const Sections sec, int n, unsigned offset, unsigned width) {
    return sec[n] && uint64_t(offset) + width <= section_length(sec, n);
}

unsigned char* seek_grib2(FILE* file, long* pos, long* len, unsigned char* block, int buf_len,
                          long* n_bytes) {
    // An end-of-file mark left by an earlier read would otherwise keep the loop from running at
    // all.
    clearerr(file);
    *n_bytes = 0;
    while (!feof(file)) {
        if (fseek(file, *pos, SEEK_SET) != 0) break;
        long n = long(fread(block, 1, size_t(buf_len), file));
        *n_bytes = n;
        if (n <= 0) break;
        // Stops 16 octets early so that the edition and the 8-octet length of a match lie inside
        // the block. Blocks overlap by the same 16: with 2048 octets, positions 0 to 2031 are
        // tested and the next block starts at 2032.
        for (long i = 0; i < n - 16; i++) {
            if (block[i] != 'G' || block[i + 1] != 'R' || block[i + 2] != 'I' ||
                block[i + 3] != 'B')
                continue;
            if (block[i + 7] == 1) {
                if (!grib1_warned) {
                    reader_message("grib1 message ignored (use wgrib)\n");
                    grib1_warned = true;
                }
            } else if (block[i + 7] == 2) {
                // A length too large for a long becomes -1, which rd_grib2_msg rejects as too
                // short.
                uint64_t length = uint8(block + i + 8);
                *len = length > uint64_t(0x7fffffffffffffffLL) ? -1 : long(length);
                *pos += i;
                return block + i;
            }
        }
        if (n < buf_len) break;
        *pos += buf_len - 16;
    }
    *len = 0;
    return nullptr;
}

// Walks the sections of the message in the buffer; returns the number of sections 7, or -1.
static int count_fields() {
    unsigned char* p = msg + 16;
    unsigned char* end = msg_end();
    int fields = 0;
    while (p < end) {
        // Five octets are needed to read a section's length and number.
        if (end - p < 5) {
            fatal_error("%s", "bad grib format");
            return -1;
        }
        unsigned length = uint4(p);
        // A length below 5 is refused because 0 would keep the loop on the same section forever.
        if (length < 5 || length > unsigned(end - p)) {
            fatal_error("%s", "bad grib format");
            return -1;
        }
        // A field ends with its section 7, so counting those counts the fields.
        if (p[4] == 7) fields++;
        p += length;
    }
    if (p != end) {
        fatal_error("%s", "rd_grib2_msg: illegal format, end section expected");
        return -1;
    }
    return fields;
}

unsigned char* rd_grib2_msg(FILE* file, long* pos, long* len, int* num_submsgs) {
    *num_submsgs = 0;
    // Cleared first so that a failed call leaves no current message behind.
    msg = nullptr;
    msg_len = 0;
    if (!buffer) {
        buffer = page_aligned(65536);
        if (!buffer) {
            fatal_error("%s", "not enough memory: rd_grib2_msg");
            *len = 0;
            return nullptr;
        }
        buffer_size = 65536;
    }
    if (fseek(file, 0, SEEK_END) != 0) {
        *len = 0;
        return nullptr;
    }
    long file_size = ftell(file);

    for (;;) {
        long n_bytes = 0;
        unsigned char* found = seek_grib2(file, pos, len, buffer, SEARCH_BLOCK, &n_bytes);
        if (!found) {
            *len = 0;
            return nullptr;
        }
        long offset = long(found - buffer);
        long length = *len;
        // Steps over the four letters of the marker, not over the stated length, since a damaged
        // message may state a wrong one.
        long skip_to = *pos + 4;  // where to search again when this message is bad
        if (length < MIN_MESSAGE) {
            *pos = skip_to;
            continue;
        }
        if (length > file_size - *pos) {
            fatal_error("%s", "rd_grib2_msg, read outside of file, bad grib file");
            *pos = skip_to;
            continue;
        }
        // The message keeps its offset within a page of the file, so the kernel copies whole
        // pages to page-aligned addresses (a destination a few octets past the source's page
        // offset makes the copy several times slower).
        const long place = *pos % PAGE;
        // With the marker at 100 in a block of 2048 and a length of 5000, 1948 octets are already
        // here and 3052 remain to be read.
        const long kept = std::min(n_bytes - offset, length);  // read with the search block
        if (place + length > buffer_size) {
            long size = place + length + 5000;
            unsigned char* grown = page_aligned(size);
            if (!grown) {
                fatal_error("%s", "rd_grib2_msg: ran out of memory");
                *len = 0;
                return nullptr;
            }
            // Copy before the free: found points into the old buffer.
            memcpy(grown + place, found, size_t(kept));
            free(buffer);
            buffer = grown;
            buffer_size = size;
        } else {
            // Source and destination lie in the same buffer and may overlap, so memcpy would not
            // do.
            memmove(buffer + place, found, size_t(kept));
        }
        if (kept < length) {
            if (fseek(file, *pos + kept, SEEK_SET) != 0) {
                fatal_error("%s", "rd_grib2_msg seek, outside the file, bad grib file");
                *len = 0;
                return nullptr;
            }
            size_t rest = size_t(length - kept);
            // A short read ends the call with null, unlike a damaged message, after which the
            // search goes on.
            if (fread(buffer + place + kept, 1, rest, file) != rest) {
                fatal_error("%s", "rd_grib2_msg, read outside of file, bad grib file");
                *len = 0;
                return nullptr;
            }
        }
        msg = buffer + place;
        msg_len = length;
        unsigned char* end = msg_end();
        if (memcmp(end, "7777", 4) != 0) {
            fatal_error("%s", "rd_grib2_msg, missing end section ('7777')");
        } else {
            int fields = count_fields();
            if (fields >= 0) {
                table[0] = msg;
                table[8] = end;
                *num_submsgs = fields;
                return msg;
            }
        }
        // The rejected message must not stay current while the search continues.
        msg = nullptr;
        msg_len = 0;
        *pos = skip_to;
    }
}

// Records section 6 at p in the table being built; 0, or 1 on an unusable bitmap.
static int take_bitmap(unsigned char* p, bool first_field) {
    // Octet 5 exists because walk_field has already required at least 6 octets for section 6.
    int indicator = p[5];
    if (indicator == 0) {
        last_bitmap = p;
        table[6] = p;
    } else if (indicator == 254) {
        if (first_field || !last_bitmap) {
            fatal_error("%s",
                        "parse_1st_msg: illegal grib msg, bitmap not defined code, table 6.0=254");
            return 1;
        }
        // The table gets the earlier section itself, so readers see its indicator 0 and its bits,
        // not the 254.
        table[6] = last_bitmap;
    } else if (indicator == 255) {
        // No bitmap applies to this field, but last_bitmap is kept, so a later 254 can still refer
        // to it.
        table[6] = p;
    } else {
        fatal_error("%s", first_field ? "parse_1st_msg: predefined bitmaps are not handled"
                                      : "parse_next_msg: predefined bitmaps are not handled");
        return 1;
    }
    return 0;
}

// Walks sections from p up to and including the next section 7.
static int walk_field(unsigned char* p, Sections sec, bool first_field) {
    unsigned char* end = msg_end();
    while (p < end) {
        // Relies on count_fields having accepted the message, which ensures that a section header
        // fits before the end.
        unsigned length = uint4(p);
        int n = p[4];
        if (n > 8 || n < 1) {
            if (first_field) fatal_error_i("parse_1st_msg illegal section %d", n);
            else fatal_error_i("parse_next_msg: illegal section %d", n);
            return 1;
        }
        if (length < (n == 8 ? 5u : MIN_SECTION[n]) || length > unsigned(end - p)) {
            fatal_error("%s", "bad grib fill");
            return 1;
        }
        if (n == 6) {
            if (take_bitmap(p, first_field)) return 1;
        } else {
            // Replaces the entry from the previous field. A second field holding just sections 4
            // to 7 keeps sections 1 and 3 this way.
            table[n] = p;
        }
        if (n == 7) {
            // Every later step reads the identification, grid, product, representation and bitmap.
            for (int k : {1, 3, 4, 5, 6}) {
                if (!table[k]) {
                    fatal_error_i("field without section %d", k);
                    return 1;
                }
            }
            // The caller's table is written only here, so a failed walk leaves it as it was.
            memcpy(sec, table, sizeof(Sections));
            return 0;
        }
        p += length;
    }
    if (first_field) {
        fatal_error("%s", "parse_1st_msg illegally format grib");
        return 1;
    }
    // Running out of sections after the first field is the normal end, so nothing is reported.
    return 1;
}

int parse_1st_msg(Sections sec) {
    if (!msg) {
        fatal_error("%s", "parse_1st_msg .. Msg == NULL");
        return 1;
    }
    table[0] = msg;
    // Sections and bitmap of an earlier message must not be inherited by this one.
    for (int i = 1; i < 8; i++) table[i] = nullptr;
    table[8] = msg_end();
    last_bitmap = nullptr;
    return walk_field(msg + 16, sec, true);
}

int parse_next_msg(Sections sec) {
    // The table must come from the previous parse of the current message; its section 7 marks
    // where to go on.
    if (!msg || !sec[7] || sec[7] < msg || sec[7] >= msg_end() || sec[7][4] != 7) {
        fatal_error("%s", "parse_next_msg: parsing error");
        return 1;
    }
    unsigned length = uint4(sec[7]);
    if (length < 5 || length > unsigned(msg_end() - sec[7])) {
        fatal_error("%s", "bad grib fill");
        return 1;
    }
    // Starts from the caller's field, so that sections are inherited from it and not from what an
    // earlier failed walk left in the table.
    memcpy(table, sec, sizeof(Sections));
    return walk_field(sec[7] + length, sec, false);
}

}  // namespace grib2
