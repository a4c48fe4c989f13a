/*
 * Both builders write a header and then data into a BinaryWriter and return it. The channel count
 * or data length in the header can be made to disagree with what follows.
 */
#include "support/satellite_files.h"

#include <cstdint>
#include <string>

BinaryWriter gpf_file(const std::vector<int>& codes, int width, int height, int declared) {
    BinaryWriter w;
    int n[12] = {0, 0,     0,     2014, 8, 1, 12, 30, declared < 0 ? int(codes.size()) : declared,
                 3, width, height};
    for (int v : n) w.i16(v);
    float geo[20] = {};
    // Subscripts are header byte offsets less the 24 bytes of the twelve integers, in 4-byte
    // floats: 68 gives 11.
    geo[(68 - 24) / 4] = 55.0f;
    geo[(72 - 24) / 4] = 140.0f;
    geo[(80 - 24) / 4] = 70.0f;
    geo[(84 - 24) / 4] = 10.0f;
    for (float g : geo) w.f32(g);
    for (int i = 0; i < 128; ++i)
        w.bytes(std::string(1, char(i < int(codes.size()) ? codes[i] : 0)).data(), 1);
    w.fill(1816);
    for (int t = 0; t < 8; ++t)
        for (int e = 0; e < 1024; ++e)
            w.u32(e == 200 ? 50000u : e == 300 ? 250000u : uint32_t(e * 1000));
    for (int code : codes)
        for (int k = 0; k < width * height; ++k) {
            // For codes 1 to 4 the first pixel is 300, whose table entry is 250000, and the
            // second, 2000, lies past the 1024 entries; later pixels hold their own index.
            int raw = k == 0 ? (code <= 4 ? 300 : 200) : k == 1 && code <= 4 ? 2000 : k;
            if (code >= 1 && code <= 4) w.u16(unsigned(raw));
            else w.bytes(std::string(1, char(raw)).data(), 1);
        }
    return w;
}

BinaryWriter radar_file(bool runs, int rows, int columns, int divisor, const std::vector<int>& body,
                        int length) {
    BinaryWriter w;
    w.fill(256);
    w.put_i16(176, 19532)
        .put_f32(180, 20.f)
        .put_f32(184, 100.f)
        .put_f32(188, 40.f)
        .put_f32(192, 130.f);
    w.put_i32(204, rows).put_i32(208, columns).put_f32(220, -32.f);
    w.put_i32(224, length < 0 ? rows * columns * 2 : length)
        .put_i16(230, divisor)
        .put_i16(232, runs ? 1 : 0);
    w.put_i16(240, 0).put_i16(242, 150);
    for (int v : body) w.i16(v);
    return w;
}
