#pragma once
// Opens one field of the newest regional model run under the model-run directory
// (gAppPreferences.model_run_directory/<run>/3km/wrfout_d02.ctl). No settings line or dialog
// sets that directory, and no menu command opens a run.
#include <string>

// The run of `hour` (0-23, local) seen at the given local date and hour: the run date is the day
// before when the local hour is below `hour`; the run time is that date at `hour` minus 8 hours,
// as YYYYMMDDHH. Empty for an hour outside 0-23 or a bad date.
std::string wrfmas_run_time(int year, int month, int day, int local_hour, int hour);

// A sub-layer of element `element` (level type, level) at the run's first time, added to the
// run's GrADS layer (opened and appended when not in the list yet). A negative element asks for
// the fields of interest. True when a sub-layer was made.
bool process_wrfmas_file(int element, int level_type, int hour, int level);
