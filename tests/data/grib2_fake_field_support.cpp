/*
 * Builds GRIB2 sections as octet vectors and joins them into one message. The wider setters split
 * a value down to u8 calls, most significant octet first, so a section must already be long enough
 * for the octets written to it. fake_message patches in the total length last, when all sizes are
 * known.
 */
#include "grib2_fake_field.h"

#include <cstring>

FakeField::FakeField() {
    s[0].assign(16, 0);
    memcpy(s[0].data(), "GRIB", 4);
    s[0][7] = 2;
    resize(1, 21);
    u16(1, 6, 7);
    u8(1, 10, 2);
    u8(1, 11, 1);
    u16(1, 13, 2024);
    u8(1, 15, 1);
    u8(1, 16, 2);
    resize(3, 72);
    resize(4, 34);
    resize(5, 21);
    resize(6, 6);
    u8(6, 6, 255);
    resize(7, 5);
    s[8].assign({'7', '7', '7', '7'});
}

void FakeField::resize(int n, unsigned length) {
    s[n].resize(length, 0);
    u32(n, 1, length);
    s[n][4] = static_cast<unsigned char>(n);
}

void FakeField::u8(int n, int octet, unsigned v) {
    s[n][size_t(octet - 1)] = static_cast<unsigned char>(v);
}
void FakeField::u16(int n, int octet, unsigned v) {
    u8(n, octet, v >> 8);
    u8(n, octet + 1, v & 0xff);
}
void FakeField::u32(int n, int octet, uint32_t v) {
    u16(n, octet, v >> 16);
    u16(n, octet + 2, v & 0xffff);
}
void FakeField::s32(int n, int octet, int v) {
    // For example, -2 becomes 0x80000002: the magnitude with the top bit set, not two's
    // complement.
    u32(n, octet, v < 0 ? (0x80000000u | uint32_t(-v)) : uint32_t(v));
}
void FakeField::f32(int n, int octet, float v) {
    uint32_t bits;
    memcpy(&bits, &v, 4);
    u32(n, octet, bits);
}

unsigned char** FakeField::table() {
    for (int i = 0; i < 9; i++) sec[i] = s[i].empty() ? nullptr : s[i].data();
    return sec;
}

std::vector<unsigned char> fake_message(FakeField& f) {
    std::vector<unsigned char> out(f.s[0]);
    for (int n = 1; n <= 7; n++) out.insert(out.end(), f.s[n].begin(), f.s[n].end());
    out.insert(out.end(), f.s[8].begin(), f.s[8].end());
    uint64_t length = out.size();
    // The default sections add up to 179 octets, so out[15] gets 179 and out[8] to out[14] get 0.
    for (int i = 0; i < 8; i++)
        out[size_t(8 + i)] = static_cast<unsigned char>(length >> (56 - 8 * i));
    return out;
}
