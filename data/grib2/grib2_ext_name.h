#pragma once
// Extended name of a field: its short name plus ensemble, probability, processing and
// chemical qualifiers ("TMP.ens-mean", "TMP.prob_>273.15").

namespace grib2 {

// Extended name into inv_out (mode >= 0); returns 0.
int f_ext_name(int mode, unsigned char** sec, float* data, unsigned ndata, char* inv_out,
               void** local);
// Short name into name, then delim and each qualifier with blanks and ':' replaced by space.
int getExtName(unsigned char** sec, int mode, char* inv_out, char* name, char* desc, char* unit,
               const char* delim, const char* space);
// Qualifier text: the pieces below joined by ':'.
int f_misc(int mode, unsigned char** sec, char* inv_out);
int f_ens(int mode, unsigned char** sec, char* inv_out);   // ensemble or derived forecast
int f_prob(int mode, unsigned char** sec, char* inv_out);  // probability limits

}  // namespace grib2
