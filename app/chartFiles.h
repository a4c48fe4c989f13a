#pragma once
// Writing the user's synoptic charts back as MICAPS type-14 files.

// Saves the drawing layer (the editable chart) to path; it is named by the path from then on.
// False when there is no drawing layer or the file could not be written (the chart keeps its
// old name and stays unsaved).
bool save_as_micaps_file(const char* path);
// Writes every chart with edits since its last write to its own autosave file; true when there
// was at least one chart.
bool autosave_synopticchart();
