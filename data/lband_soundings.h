// L-band radiosonde files: the sample file of one or more soundings (second
// or minute samples) and the ZCZC file of one sounding, with their
// conversions into type-5 soundings. Readers: 0, or -1 on failure.
#ifndef TALVIX_DATA_LBAND_SOUNDINGS_H
#define TALVIX_DATA_LBAND_SOUNDINGS_H

#include <cstdint>
#include <string>
#include <vector>

#include "data/tag_micaps_data5.h"

const float kLBandMissing = 999999.0f;

// The 13-line data key of a sample block. Lines 6 to 13 are numbers; the
// integer fields among them are kept truncated toward zero.
struct LBandSoundingsKey {
    char file_kind[20], file_version[13];                                 // line 1
    char l2_0[9], l2_1[7], year[5], month[3], day[3], hour[3], l2_6[10];  // line 2
    char l3_0[10], l3_1[13], l3_2[15];                                    // line 3
    char l4_0[15], l4_1[15];                                              // line 4
    char l5_0[15];                                                        // line 5
    int32_t l5_1, station_id;
    float latitude, longitude;  // degrees
    float altitude;             // line 6, m
    float numbers[8][6];  // the rest of lines 6 to 13 in token order (line 6 from its second value)
};

struct LBandSoundingsSecondElement {
    char l1_0[20], l1_1[12], l1_2[4], l1_3[2];
    char l2_0[2];
    int32_t l2_1;
    float temperature, pressure, humidity, l2_5;  // deg C, hPa, percent
    float l3[4];
    float wind_dir, wind_speed;  // degrees, m/s
    float height;                // m
    uint8_t flags[11];
};

struct LBandSoundingsMinuteElement {
    char l1_0[20], l1_1[13], l1_2[5], l1_3[3];
    char l2_0[3];
    int32_t l2_1;
    float temperature, pressure, humidity, wind_dir;
    float wind_speed, height, l3_2, l3_3;
    uint8_t flags[8];
};

struct LBandSoundingsSample {
    LBandSoundingsSecondElement second;  // mode 1
    LBandSoundingsMinuteElement minute;  // mode 2
};

struct LBandSoundingsRecord {
    LBandSoundingsKey key;
    std::vector<LBandSoundingsSample> samples;
};

struct LBandSoundings {
    std::vector<LBandSoundingsRecord> records;
    int32_t mode = 0;  // 1 second samples, 2 minute samples, 0 not recognised
};

struct LBandZuparSecond {
    char time[8];
    float values[11];
};

struct LBandZuparMinute {
    char time[8];
    float temperature, pressure, humidity, wind_dir, wind_speed, height, extra[2];
};

struct LBandSoundingsZUPAR {
    float l1_value;
    char station_id[8];
    float longitude, latitude, altitude;
    char l3_0[12];
    float l3_1;
    char l3_2[11], l3_3[13];
    int32_t l3_ints[6];
    float l4_values[9];
    int32_t l4_int;
    char l5_0[15], observation_time[15], l5_2[15], l5_3[15], l5_4[3], l5_5[3], l5_6[6], l5_7[8];
    float l5_values[7];
    char l5_texts[8][5];
    float l5_tail[3];
    std::vector<LBandZuparSecond> seconds;
    std::vector<LBandZuparMinute> minutes;
};

int read_lbandsoundings(const char* path, LBandSoundings& soundings);
int read_lbandsoundings_zupar(const char* path, LBandSoundingsZUPAR& zupar);
// The file begins as its kind begins (a sample file's data key; a ZCZC file's five header
// lines and a section line), judged from its first kilobytes alone.
bool lband_file_begins_with_key(const char* path);
bool lband_zupar_file_begins_with_header(const char* path);
int convert_lbandsoundings2data5(const LBandSoundings& soundings, tag_micaps_data5& data5);
int convert_lbandsoundings_zupar2data5(const LBandSoundingsZUPAR& zupar, tag_micaps_data5& data5);

double convert_t2td(double rh, double t);  // percent, deg C -> dew point; 9999 when unknown
float convert_rh2td(float t, float rh);    // the same with ice below 0 deg C
bool is_blankline(const char* text);       // only blanks, tabs, CR and LF
float str2float(const char* text);         // 9999 for "/" marks

// Where the type-5 copy of a converted L-band file goes: a per-user folder
// (created), never beside the source, named by the source's base name and a hash of its
// full path; empty when none can be made.
std::string lband_type5_path(const char* source);

#endif
