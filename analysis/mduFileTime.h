#pragma once
// Times of MICAPS data files named YYMMDDHH.FFF (two-digit year, month, day, hour, a point
// and the three-digit forecast hour).

// Reads the time from a bare file name; 0, or 1 when name is null or shorter than 12 characters.
int mduGetTimeByFilename(const char* name, int* year, int* month, int* day, int* hour, int* lead);
// Path of the same product `amount` units (time unit codes, 3 = hours) later (negative:
// earlier), in the same directory with the same forecast hour; malloc'ed, or null when the
// name carries no time or the new time does not fit two-digit years (2000-2099).
char* mduGetFilenameByRelativeTimeInterval(const char* path, int amount, int unit);
