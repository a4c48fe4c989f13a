#include "awx_file_support.h"

BinaryWriter awx_test_image() {
    BinaryWriter w;
    const int header2 = 64, extension = 0;
    w.text("TEST.AWX", 12).i16(0);
    w.i16(40).i16(header2).i16(0).i16(40 + header2 + extension + 128).i16(1).i16(1).i16(1).i16(0);
    w.text("SAT2004", 8).i16(0);
    w.text("FY2E", 8);
    const int n[28] = {2014, 8, 1, 12, 30, 1, 4, 4, 2, 0, 0, 0, 3000, 2000, 10000, 11000};
    for (int v : n) w.i16(v);
    w.text("ext", 64);
    for (int i = 0; i < 7; ++i) w.text("", 8);
    w.text("0", 8);
    const unsigned char pixels[8] = {0, 40, 80, 120, 160, 200, 240, 255};
    w.bytes(pixels, 8);
    return w;
}
