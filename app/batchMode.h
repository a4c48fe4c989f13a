#pragma once
// Batch mode: unattended chart exports into PNG files, then the process ends.
#include <cstdio>
#include <string>

#include "app/batchConfig.h"
#include "app/batchSchedule.h"

class MainWindow;

// Runs the exports that the configuration file switches on, with the shown-then-hidden window.
// 0 when every picture was written; 1 when the configuration or the log cannot be read or
// opened, or any picture failed (each failure is logged).
int talvix_daemon(MainWindow* window, const char* config_path);

// The exports, with the log file open; the number of pictures that failed.
int oa_graphics_export(MainWindow* window, const tagBatchSettings& settings, std::FILE* log,
                       const tagBatchClock& now);
int tcgi_graphics_export(MainWindow* window, const tagBatchSettings& settings, std::FILE* log,
                         const tagBatchClock& now);
// One analysis chart: element 0 or 1 heights (and the surface at level 2001), 2 temperatures.
// False when its picture was not written.
bool export_one_element(MainWindow* window, const tagBatchSettings& settings, std::FILE* log,
                        const std::string& time_text, int level, int element);

// The input and picture paths of one analysis chart.
std::string oa_input_path(const tagBatchSettings& settings, int level, int element);
std::string oa_picture_path(const tagBatchSettings& settings, const std::string& time_text,
                            int level, int element);
