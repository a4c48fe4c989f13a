#pragma once
// When the batch exports are made: the analysis and product times from the local clock.
#include <string>

struct tagBatchClock {
    int year, month, day, hour, minute;
};

// The analysis chart time: the day before (two days before up to 03:59), at the analysis hour
// of the local hour (0-3: 20, 4-9: 2, 10-15: 8, 16-21: 14, 22-23: 20). `text` is "YYMMDDHH".
struct tagAnalysisTime {
    int year, month, day, hour;
    std::string text;
};
tagAnalysisTime oa_analysis_time(const tagBatchClock& now);
// Whether the upper-air charts are made at that analysis hour (08 and 20); the surface chart
// always is.
bool oa_upper_air_hour(int analysis_hour);

// The cyclone-track product time: eight hours before now (a day more when that hour is 7 or
// less), at run hour 12 (0-7), 0 (8-19) or 12 (20-23). `text` is "YYYYMMDDHH".
tagAnalysisTime tcgi_product_time(const tagBatchClock& now);

// The local clock, or in batch mode the time of TALVIX_NOW ("YYYY-MM-DDThh:mm") when it is set
// and valid (an invalid one is reported and the clock is used).
tagBatchClock batch_now();
// Parses "YYYY-MM-DDThh:mm"; false when it is not a valid date and time.
bool parse_batch_clock(const char* text, tagBatchClock* out);
