#ifndef MAP_MMAPSCALEBAR_H
#define MAP_MMAPSCALEBAR_H

// The length shown by the scale bar for a measured ground distance (metres):
// one significant digit (10 m and below: the metres rounded). The number of
// divisions by ten goes to *exponent.
float scale_bar_length_of(double metres, int* exponent);
// "100km" or "950m": metres below 1000 (exponent < 3), else kilometres.
void scale_bar_label(float length, int exponent, wchar_t* out, int size);

#endif
