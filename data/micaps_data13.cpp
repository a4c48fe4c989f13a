/*
 * Keeps an image as header fields copied by value and one reference-counted pixel block. Copy
 * construction and assignment share the block of the other object, set_dataPtr() replaces it for
 * this object alone, and the destructor releases it. An image without pixels has a block whose
 * value pointer is null.
 */
#include "data/micaps_data13.h"

#include <cstdio>
#include <cstring>
#include "util/mReaderMessage.h"

micaps_data13::micaps_data13()
    : year(0),
      month(0),
      day(0),
      hour(0),
      columns(0),
      rows(0),
      lon_first(0),
      lat_first(0),
      extra_int(0),
      extra_float(0),
      image_kind(0),
      lon_last(0),
      lat_last(0),
      block(data_smartPtr<unsigned char>::create(nullptr)) {
    description[0] = '\0';
    header_text[0] = '\0';
}

// The header fields hold no values until copy_header() has run, so a field added to the class must
// be added there as well.
micaps_data13::micaps_data13(const micaps_data13& other) : block(other.block->acquire()) {
    copy_header(other);
}

micaps_data13& micaps_data13::operator=(const micaps_data13& other) {
    if (this == &other) return *this;
    data_smartPtr<unsigned char>* shared = other.block->acquire();
    data_smartPtr<unsigned char>::release(block);
    block = shared;
    copy_header(other);
    return *this;
}

micaps_data13::~micaps_data13() { data_smartPtr<unsigned char>::release(block); }

void micaps_data13::copy_header(const micaps_data13& other) {
    memcpy(description, other.description, sizeof description);
    // Forcing the last byte to zero ends the copied string even when the source array is filled to
    // its last byte.
    description[sizeof description - 1] = '\0';
    year = other.year;
    month = other.month;
    day = other.day;
    hour = other.hour;
    columns = other.columns;
    rows = other.rows;
    lon_first = other.lon_first;
    lat_first = other.lat_first;
    extra_int = other.extra_int;
    extra_float = other.extra_float;
    image_kind = other.image_kind;
    memcpy(header_text, other.header_text, sizeof header_text);
    header_text[sizeof header_text - 1] = '\0';
    lon_last = other.lon_last;
    lat_last = other.lat_last;
}

data_smartPtr<unsigned char>* micaps_data13::set_dataPtr(unsigned char* pixels) {
    data_smartPtr<unsigned char>* fresh = data_smartPtr<unsigned char>::create(pixels);
    if (!fresh) {
        reader_message("micaps_data13::set_dataPtr(): memory allocation error.\n");
        return block;
    }
    // The old block is released only once its replacement exists; after a failed creation the
    // image keeps its former pixels.
    data_smartPtr<unsigned char>::release(block);
    block = fresh;
    return block;
}
