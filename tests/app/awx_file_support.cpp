/*
 * Builds small AWX products in memory, byte by byte: an image, a cloud-top temperature grid and a
 * set of winds. Each is written strictly in file order, as first header, second header, 128-byte
 * extension and data, because the headers state sizes that must match what follows. The grid and
 * the winds share helpers for the first header and the extension, while the image writes its own.
 */
#include "awx_file_support.h"

BinaryWriter awx_test_image() {
    BinaryWriter w;
    const int header2 = 64, extension = 0;
    w.text("TEST.AWX", 12).i16(0);
    // The fourth value is where the data begin: 40 + 64 + 0 + 128 = 232, the 128 being the
    // extension's 64 + 8 * 8 bytes.
    w.i16(40).i16(header2).i16(0).i16(40 + header2 + extension + 128).i16(1).i16(1).i16(1).i16(0);
    w.text("SAT2004", 8).i16(0);
    w.text("FY2E", 8);
    // Unlisted elements are zero, and all 28 are written: 8 + 28 * 2 = 64 bytes, the size given in
    // header2.
    const int n[28] = {2014, 8, 1, 12, 30, 1, 4, 4, 2, 0, 0, 0, 3000, 2000, 10000, 11000};
    for (int v : n) w.i16(v);
    w.text("ext", 64);
    for (int i = 0; i < 7; ++i) w.text("", 8);
    w.text("0", 8);
    const unsigned char pixels[8] = {0, 40, 80, 120, 160, 200, 240, 255};
    w.bytes(pixels, 8);
    return w;
}

namespace {

// The first header of an AWX product of a category with a second header of that many bytes.
void awx_first_header(BinaryWriter& w, const char* name, int category, int header2) {
    w.text(name, 12).i16(0);
    w.i16(40).i16(header2).i16(0).i16(40 + header2 + 128).i16(1).i16(1).i16(category).i16(0);
    w.text("SAT2004", 8).i16(0);
}

void awx_extension(BinaryWriter& w) {
    w.text("ext", 64);
    for (int i = 0; i < 7; ++i) w.text("", 8);
    w.text("0", 8);
}

}  // namespace

BinaryWriter awx_test_grid() {
    const int columns = 8, rows = 6;
    BinaryWriter w;
    awx_first_header(w, "CTT.AWX", 3, 8 + 72);
    w.text("FY2E", 8);
    // Cloud-top temperature (element 11), one byte a value, 180 added: 180..274 K.
    const int element[5] = {11, 1, 180, 1, 0};  // element, bytes, base, scale, time range
    const int start[5] = {2014, 8, 1, 12, 0}, end[5] = {0, 0, 0, 0, 0};
    const int frame[4] = {4000, 9000, 2000, 12000};  // upper left, lower right, 0.01 degree
    // Eight columns have seven gaps, so 3000 / 7 gives 429 across, and six rows give 2000 / 5 =
    // 400 down.
    const int spacing[5] = {0, 429, 400, columns, rows};
    for (const int* part : {element, start, end})
        for (int i = 0; i < 5; ++i) w.i16(part[i]);
    for (int v : frame) w.i16(v);
    for (int v : spacing) w.i16(v);
    for (int i = 0; i < 12; ++i) w.i16(0);
    awx_extension(w);
    for (int k = 0; k < columns * rows; ++k) {
        // The last value is 47 * 2 = 94, which fits a byte and reads as 94 + 180 = 274 K.
        const unsigned char v = static_cast<unsigned char>(k * 2);
        w.bytes(&v, 1);
    }
    return w;
}

BinaryWriter awx_test_winds() {
    BinaryWriter w;
    const int winds = 6;
    awx_first_header(w, "CMW.AWX", 4, 8 + 32);
    w.text("FY2E", 8);
    const int s[16] = {101, 0, winds, 2014, 8, 1, 12, 0};
    for (int v : s) w.i16(v);
    awx_extension(w);
    for (int i = 0; i < winds; ++i) {
        // The levels repeat every three winds, so each of the three occurs twice among the six.
        const int level = i % 3 == 0 ? 250 : i % 3 == 1 ? 500 : 850;
        w.i16(2500 + 200 * i).i16(10500 + 300 * i).i16(level).i16(270).i16(20).i16(0).i16(0);
        w.text("", 24).i16(80);
    }
    return w;
}
