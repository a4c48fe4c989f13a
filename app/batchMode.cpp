/*
 * Makes the unattended charts and counts those that fail. talvix_daemon reads the settings, opens
 * the log and takes the time, then runs the analysis job, the track job or both. A job opens an
 * input file through the window, which brings its layer into gl_man, exports one or more pictures
 * from it and empties the list before the next input. One failed picture does not stop the others;
 * the counts are added up and decide the return value.
 */
#include "app/batchMode.h"

#include <QFileInfo>
#include <QString>

#include <cstdarg>

#include "app/MainWindow.h"
#include "graphics/graphicsLayerManager.h"
#include "layers/station/mGraphicLayerTCGI.h"

namespace {

// A failure goes to the log and to the standard error stream.
void report(std::FILE* log, const char* format, ...) {
    // The text is formatted once, so the argument list is walked once and both streams get the
    // same line; vsnprintf cuts it at 1023 characters. The flush puts the line in the log file
    // even if the process dies later.
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fprintf(stderr, "talvixd: %s\n", line);
    if (log) {
        std::fprintf(log, "talvixd: %s\n", line);
        std::fflush(log);
    }
}

// Progress lines need a nonzero verbose and go to the log alone, unlike failures.
void info(const tagBatchSettings& settings, std::FILE* log, const char* what,
          const std::string& path) {
    if (!settings.verbose || !log) return;
    std::fprintf(log, "talvixd info: %s %s\n", what, path.c_str());
    std::fflush(log);
}

void empty_layer_list() {
    for (int i = 0; i < gl_man.layer_count(); ++i) gl_man.remove_layer(i, true);
    gl_man.remove_zombie_layers(false);
}

// Writes the picture when its folder exists; false (logged) otherwise.
bool export_picture(MainWindow* window, std::FILE* log, const std::string& picture) {
    const QString path = QString::fromLocal8Bit(picture.c_str());
    // The folder is not created here: for out/h500/24051008.png, out/h500 must already be there.
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir()) {
        report(log, "no folder for %s, picture not written", picture.c_str());
        return false;
    }
    if (!window->fileExport(path)) {
        report(log, "fail to write %s", picture.c_str());
        return false;
    }
    return true;
}

}  // namespace

// Adding 1000 and dropping the first digit pads the level to three digits: 850 gives 1850 and
// "850", 50 gives 1050 and "050". The range check keeps the sum at four digits. The surface level
// 2001 falls outside it and becomes "000", so its input is zht-h000.zht.
std::string oa_input_path(const tagBatchSettings& settings, int level, int element) {
    char name[32];
    std::snprintf(
        name, sizeof name, "zht-%s%s.zht", element == 2 ? "t" : "h",
        level >= 1 && level <= 1999 ? std::to_string(1000 + level).substr(1).c_str() : "000");
    return settings.oa_combine_dir + "/" + name;
}

// The folder uses the same letter and level code as the input name: the 850 temperature chart of
// 24051008 goes to t850/24051008.png.
std::string oa_picture_path(const tagBatchSettings& settings, const std::string& time_text,
                            int level, int element) {
    char folder[16];
    std::snprintf(
        folder, sizeof folder, "%s%s", element == 2 ? "t" : "h",
        level >= 1 && level <= 1999 ? std::to_string(1000 + level).substr(1).c_str() : "000");
    return settings.oa_image_out_dir + "/" + folder + "/" + time_text + ".png";
}

bool export_one_element(MainWindow* window, const tagBatchSettings& settings, std::FILE* log,
                        const std::string& time_text, int level, int element) {
    const std::string input = oa_input_path(settings, level, element);
    const std::string picture = oa_picture_path(settings, time_text, level, element);
    info(settings, log, "open file", input);
    info(settings, log, "export to file", picture);
    bool ok = window->fileOpen(QString::fromLocal8Bit(input.c_str()));
    if (!ok) report(log, "cannot open %s, picture %s not made", input.c_str(), picture.c_str());
    else ok = export_picture(window, log, picture);
    // Emptied after a failure too, so nothing loaded for this chart can show up in the next one.
    empty_layer_list();
    return ok;
}

int oa_graphics_export(MainWindow* window, const tagBatchSettings& settings, std::FILE* log,
                       const tagBatchClock& now) {
    const tagAnalysisTime t = oa_analysis_time(now);
    int failed = 0;
    // At hours 8 and 20 seven charts are made, six here and the surface one below; at 2 and 14
    // just the surface one.
    if (oa_upper_air_hour(t.hour)) {
        const int charts[6][2] = {{500, 0}, {500, 2}, {700, 0}, {700, 2}, {850, 0}, {850, 2}};
        for (const auto& c : charts)
            failed += !export_one_element(window, settings, log, t.text, c[0], c[1]);
    }
    failed += !export_one_element(window, settings, log, t.text, 2001, 0);
    return failed;
}

// The three pictures come from one opened file: the layer stays loaded while its styles are
// changed between the exports, so the list may be emptied only after the last of them.
int tcgi_graphics_export(MainWindow* window, const tagBatchSettings& settings, std::FILE* log,
                         const tagBatchClock& now) {
    const tagAnalysisTime t = tcgi_product_time(now);
    const std::string index = settings.tcgi_dir + "/index/" + t.text + ".txt";
    info(settings, log, "open file", index);
    int failed = 0;
    mGraphicLayerTCGI* tracks = nullptr;
    if (!window->fileOpen(QString::fromLocal8Bit(index.c_str()))) {
        report(log, "cannot open %s, no track pictures made", index.c_str());
        // Without the index file none of the three pictures can be made, so all three count as
        // failed.
        failed = 3;
    } else if (gl_man.get_layer_type(gl_man.current_layer) != kCycloneTrackLayerType ||
               !(tracks = dynamic_cast<mGraphicLayerTCGI*>(gl_man.get_current_graphics()))) {
        report(log, "%s is not a cyclone-track product, no track pictures made", index.c_str());
        failed = 3;
    } else {
        // Each pair is the last hour and the step: 72 by 6 makes 12 steps, 120 by 12 and 240 by 24
        // make 10 each.
        const int hours[3][2] = {{72, 6}, {120, 12}, {240, 24}};
        for (const auto& h : hours) {
            for (tagGraphicLayerTCGIParam& style : tracks->styles) {
                style.last_hour = h[0];
                style.hour_step = h[1];
            }
            char suffix[8];
            // Gives three digits in either case: 72 becomes "072", 120 stays "120".
            std::snprintf(suffix, sizeof suffix, h[0] < 100 ? "0%2d" : "%3d", h[0]);
            const std::string picture =
                settings.tcgi_dir + "/fig/track/" + t.text + "." + suffix + ".png";
            info(settings, log, "export to file", picture);
            failed += !export_picture(window, log, picture);
        }
    }
    empty_layer_list();
    return failed;
}

// Until the log is open, errors can go to the standard error stream alone; from then on report
// writes to both. A return after the open must close the log.
int talvix_daemon(MainWindow* window, const char* config_path) {
    tagBatchSettings settings;
    if (read_config(config_path, settings) != 0) {
        std::fprintf(stderr, "talvixd: read error for configuration file.\n");
        return 1;
    }
    if (settings.log_filename.empty()) {
        std::fprintf(stderr, "talvixd: the configuration file %s has no logFile line.\n",
                     config_path);
        return 1;
    }
    std::FILE* log = std::fopen(settings.log_filename.c_str(), "a");
    if (!log) {
        std::fprintf(stderr, "talvixd: fail to open log file %s.\n", settings.log_filename.c_str());
        return 1;
    }
    if (!settings.do_oa() && !settings.do_tcgi()) {
        report(log,
               "the configuration file names no job (oa_combine_dir or tcgiDirectory): nothing to "
               "export.");
        std::fclose(log);
        return 1;
    }
    // The clock is read once for both jobs, so a run that passes a full hour or midnight still
    // uses one moment throughout.
    const tagBatchClock now = batch_now();
    int failed = 0;
    if (settings.do_oa()) failed += oa_graphics_export(window, settings, log, now);
    if (settings.do_tcgi()) failed += tcgi_graphics_export(window, settings, log, now);
    std::fclose(log);
    return failed ? 1 : 0;
}
