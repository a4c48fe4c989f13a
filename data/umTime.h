#pragma once
// Date-time helpers of the model readers and UniversalModel over the foundation's time
// arithmetic, and the text form "YYYY-MM-DD_hh:mm:ss".
int timeadd(int* year, int* month, int* day, int* hour, int* minute, int* second,
            unsigned int amount, int unit);
int timesub(int* year, int* month, int* day, int* hour, int* minute, int* second,
            unsigned int amount, int unit);
int timediff(int year1, int month1, int day1, int hour1, int minute1, int second1, int year2,
             int month2, int day2, int hour2, int minute2, int second2, int unit, int* difference);
int timecmp(int year1, int month1, int day1, int hour1, int minute1, int second1, int year2,
            int month2, int day2, int hour2, int minute2, int second2);

// Parses the first length characters of text (which need not be terminated there).
// 0, or 1 when text is null or a separator is missing (fields parsed before it keep their values).
int timestring2int(const char* text, int length, int* year, int* month, int* day, int* hour,
                   int* minute, int* second);
// Writes the text form into text (20 bytes at least); null when text is null.
char* timeint2string(char* text, int year, int month, int day, int hour, int minute, int second);

// Parts of the model readers' texts: a month, day, hour or minute as "0%1d" up to 9 and "%2d"
// above; a forecast hour as "00%1d", "0%2d" or "%3d".
#include <string>
std::string two_digit_text(int value);
std::string forecast_hour_text(int hours);
// The GBK title of a model run: year 年 month 月 day 日 hour 时 minute 分, the model's name and
// 模式数据 ("model data").
std::string gbk_model_title(int year, int month, int day, int hour, int minute,
                            const std::string& model);
