#pragma once
// MICAPS type-13 image: one byte per pixel behind a text header. Copies share the pixel block.
#include "data/data_smartPtr.h"

class micaps_data13 {
  public:
    char description[128];
    int year, month, day, hour;
    int columns, rows;           // image width, height
    float lon_first, lat_first;  // degrees, first image corner as the header gives it
    int extra_int;               // further header values, kept as read
    float extra_float;
    int image_kind;            // 2: the opposite corner is fixed at 105E, 36N
    char header_text[260];     // the 15th header token
    float lon_last, lat_last;  // degrees, opposite image corner

    micaps_data13();
    micaps_data13(const micaps_data13& other);
    micaps_data13& operator=(const micaps_data13& other);
    ~micaps_data13();

    // Takes ownership of a malloc'ed columns x rows array (null: empty block).
    data_smartPtr<unsigned char>* set_dataPtr(unsigned char* pixels);
    unsigned char* dataPtr() const { return block->values; }

  private:
    void copy_header(const micaps_data13& other);
    data_smartPtr<unsigned char>* block;
};
