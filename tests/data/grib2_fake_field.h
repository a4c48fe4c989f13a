#pragma once
// A hand-made field for decoder tests: sections 0..7 as octet arrays with setters that take
// the 1-based octet numbers of the WMO template descriptions.
#include <cstdint>
#include <vector>

#include "data/grib2/grib2_message.h"

struct FakeField {
    std::vector<unsigned char> s[9];
    grib2::Sections sec = {};

    FakeField();
    // Section n gets the given length (octets 1-4) and number (octet 5).
    void resize(int n, unsigned length);
    void u8(int n, int octet, unsigned v);
    void u16(int n, int octet, unsigned v);
    void u32(int n, int octet, uint32_t v);
    void s32(int n, int octet, int v);  // sign and magnitude
    void f32(int n, int octet, float v);
    unsigned char** table();  // pointers refreshed after resizing
};

// A complete one-field message: section 0, the given sections 1..7 and "7777".
std::vector<unsigned char> fake_message(FakeField& f);
