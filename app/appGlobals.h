#pragma once
// Process-wide settings of the application shell.
#include "analysis/isoline_analysis_param.h"
#include "analysis/obj_analysis_param.h"

struct tagAppPreferences {
    bool show_fps = false;
    bool draw_layer_titles = false;
    int AnimationPeriod = 2;    // seconds, 1 to 5
    int AnimationInterval = 0;  // hours: 0 neighbour file, 6, 12, 24
    char data_directory[260] = "/mnt/nfs";
    char model_run_directory[260] = {0};
};

extern tagAppPreferences gAppPreferences;
extern int render_toolkit;  // 1: the OpenGL 3 toolkit
extern int gViewDimension;  // 0 flat map, 1 box, 2 globe
extern int gDrawIsolinePreview;

extern int _surface_show_flag, _upperair_show_flag, _station_show_flag;
extern isoline_analysis_param _surface_ia_param, _upperair_ia_param, _station_ia_param;
extern char editFilename[260];
extern char szAppWorkingDir[260];
extern char textViewer[260];
extern char webBrowser[260];
// Set from the command line before the window is built: unattended exports, no update check,
// the user's settings and session files left alone.
extern bool gBatchMode;

// The start values of the settings above; false when the resource directory is missing.
bool init_global_settings();
