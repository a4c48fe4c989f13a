#pragma once
// Path of the model forecast valid at a MICAPS data file's time, used as first guess: the
// model run before the data time with the lead of the data hour, in the model's folder
// under the data root. malloc'ed (the caller frees it), or null.
//   background 1..5: "t639", "newecmwf", "japan", "NCEP_GFS", "wrf"
//   kind 0, 1, 2: "pressure", "height", "temper" (heights and temperatures also take the
//   level directory of the data file)
char* find_model_filename(const char* path, int background, int kind);
