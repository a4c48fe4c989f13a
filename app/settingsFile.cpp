/*
 * Keeps the program's state in a line-based text file and brings it back. fields_of() lays out one
 * table over a Settings record, and reader and writer both walk it, so a line's position matters
 * as much as its key. Loading starts from capture(), fills the record, and touches the running
 * globals only after the reading is accepted. That is done in one go by load_app_data(), or in two
 * steps by load_settings_head() and then load_held_settings(), once the base map can take the
 * rest. Saving captures the globals and writes the same table through a temporary file.
 */
#include "app/settingsFile.h"

#include <QSaveFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/appGlobals.h"
#include "app/mgui2/mguiNavigateView.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/layoutManager.h"
#include "graphics/mGraphicComponent.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"
#include "map/tagGraphicMapParam.h"
#include "map/tagMapColor.h"
#include "app/GLWidget.h"
#include "mgral/mgral.h"
#include "util/mBoundedText.h"
#include "util/mResource.h"

namespace {

// The defaults of a base map that has not been read yet.
tagSettingsMapBlock default_map_block() {
    const tagMapColor colors[3] = {default_map_color(0), default_map_color(1),
                                   default_map_color(2)};
    tagSettingsMapBlock b = settings_from_map(tagGraphicMapParam(), colors);
    // Marks the block as defaults; apply_rest() sets the flag once values from a file are taken.
    b.present = false;
    return b;
}

}  // namespace

// Holds the map settings while map_graph is null: capture() then saves from here, and apply_rest()
// stores the file's block here whether or not there is a map.
tagSettingsMapBlock gSettingsMapBlock = default_map_block();

namespace {

// Entry i names s.map.values[i], so the order here must match the order of that array as well as
// the order of lines in the file.
const char* kMapKeys[17] = {"ShowCountry",       "ShowProvince",   "ShowWorldBorder",
                            "ShadeWorldRegions", "ShadeProvince",  "ShowCounty",
                            "ShowChinaSouthSea", "ShowTerrain",    "TerrainVerticalScale",
                            "MapTileResource",   "ShowRiver",      "ShowLonLatGrid",
                            "DrawInProvince",    "ShowCity",       "ShowScale",
                            "GridLonInterval",   "GridLatInterval"};
// These ten keys are written three times, once for each theme, so a key alone does not tell the
// theme; only the line's position does.
const char* kColorKeys[10] = {"ThemeColor_LandBorder", "ThemeColor_LandFill", "ThemeColor_Grid",
                              "ThemeColor_Ocean",      "ThemeColor_River",    "ThemeColor_Country",
                              "ThemeColor_MyCountry",  "ThemeColor_Province", "ThemeColor_County",
                              "ThemeColor_City"};

// Everything the file holds, read into one record before anything is applied.
struct Settings {
    int toolkit = 1, dimension = 2;
    micapsproj_param projection;
    float offset_x = 0, offset_y = 0, scale = 1;
    float quaternion[4] = {0, 0, 0, 1};
    float scale3d = 1;
    float translation[3] = {0, 0, 0};
    int meridian_upright = 1;
    int dynamic_content = 0;
    int theme = 2;
    tagSettingsMapBlock map;
    int layout_view = 0, legend_style = 0, use_title = 0, use_grid = 0;
    int rects[4][4] = {};
    // -1 means no layer is chosen; save_settings_now() writes -1 for both.
    int title_index = -1, legend_index = -1;
    std::string texts[5];
    int isoline_preview = 0, layer_titles = 0, period = 2, interval = 0;
    std::string data_directory;
};

// Selects the cast applied to Field::target, so it must agree with the real type of the member
// pointed to. Text goes with a null key.
enum class Kind { Int, Float, Double, Unsigned, Text };

// One line of the file. The target points into the Settings given to fields_of(), so a table is
// usable only while that same object stays alive and in place.
struct Field {
    const char* key;  // null: a line of text without key
    Kind kind;
    // How many consecutive elements of the target share the line, such as 4 for the quaternion.
    int count;
    void* target;
};

std::vector<Field> fields_of(Settings& s) {
    std::vector<Field> f = {
        {"RenderToolkit", Kind::Int, 1, &s.toolkit},
        {"ViewDimension", Kind::Int, 1, &s.dimension},
        {"ProjectionType", Kind::Int, 1, &s.projection.ProjectionType},
        {"ProjectionCenterLon", Kind::Float, 1, &s.projection.ProjectionCenterLon},
        {"ProjectionCenterLat", Kind::Float, 1, &s.projection.ProjectionCenterLat},
        {"ScaleRuler", Kind::Int, 1, &s.projection.ScaleRuler},
        {"ViewOffsetX", Kind::Float, 1, &s.offset_x},
        {"ViewOffsetY", Kind::Float, 1, &s.offset_y},
        {"ViewScale", Kind::Float, 1, &s.scale},
        {"View3dQuaterion", Kind::Float, 4, s.quaternion},
        {"View3dScale", Kind::Float, 1, &s.scale3d},
        {"View3dTranslation", Kind::Float, 3, s.translation},
        {"MeridianUpright", Kind::Int, 1, &s.meridian_upright},
        {"ApplyDynamicContent", Kind::Int, 1, &s.dynamic_content},
        {"Theme", Kind::Int, 1, &s.theme},
    };
    for (int i = 0; i < 17; ++i) f.push_back({kMapKeys[i], Kind::Double, 1, &s.map.values[i]});
    for (int t = 0; t < 3; ++t)
        for (int i = 0; i < 10; ++i)
            f.push_back({kColorKeys[i], Kind::Unsigned, 1, &s.map.colors[t][i]});
    const char* layout_keys[] = {"LayoutView", "LegendStyle", "UseGraphLayerTitle", "UseMapGrid"};
    int* layout_values[] = {&s.layout_view, &s.legend_style, &s.use_title, &s.use_grid};
    for (int i = 0; i < 4; ++i) f.push_back({layout_keys[i], Kind::Int, 1, layout_values[i]});
    const char* rect_keys[] = {"WindowRect", "TitleRect", "CanvasRect", "LegendRect"};
    for (int i = 0; i < 4; ++i) f.push_back({rect_keys[i], Kind::Int, 4, s.rects[i]});
    f.push_back({"TitleLayerIndex", Kind::Int, 1, &s.title_index});
    f.push_back({"LegendLayerIndex", Kind::Int, 1, &s.legend_index});
    // With no key to check, these lines are recognised by position only, and whatever stands there
    // is taken as the text.
    for (int i = 0; i < 5; ++i) f.push_back({nullptr, Kind::Text, 1, &s.texts[i]});
    f.push_back({"DrawIsolinePreview", Kind::Int, 1, &s.isoline_preview});
    f.push_back({"DrawLayerTitles", Kind::Int, 1, &s.layer_titles});
    f.push_back({"AnimationPeriod", Kind::Int, 1, &s.period});
    f.push_back({"AnimationInterval", Kind::Int, 1, &s.interval});
    f.push_back({nullptr, Kind::Text, 1, &s.data_directory});
    return f;
}

// Removes only line-end characters, so a file with CR LF endings reads the same while blanks at
// the end of a text line survive.
std::string strip(std::string line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    return line;
}

// Parses the value words of a keyed line into the field.
bool parse_values(std::istringstream& in, const Field& f) {
    // Values are stored as they are read: "View3dTranslation 1 2 x" leaves 1 and 2 in the target
    // and then returns false. The record is therefore not to be applied past the last good line.
    for (int k = 0; k < f.count; ++k) {
        bool ok = false;
        switch (f.kind) {
            case Kind::Int: ok = bool(in >> static_cast<int*>(f.target)[k]); break;
            case Kind::Float: ok = bool(in >> static_cast<float*>(f.target)[k]); break;
            case Kind::Double: ok = bool(in >> static_cast<double*>(f.target)[k]); break;
            case Kind::Unsigned: ok = bool(in >> static_cast<unsigned*>(f.target)[k]); break;
            case Kind::Text: ok = false; break;
        }
        if (!ok) return false;
    }
    // "ViewScale 1 2" is refused here because a word is left over; blanks at the end of the line
    // are skipped and do no harm.
    std::string rest;
    return !(in >> rest);  // nothing may follow the values
}

// The counterpart of parse_values(). Floating values go out in the stream's default form of six
// significant digits, so 116.123456 is written as 116.123.
std::string format_values(const Field& f) {
    std::ostringstream out;
    // Keeps the decimal point a dot and the digits ungrouped whatever the global locale is, as the
    // reader expects.
    out.imbue(std::locale::classic());
    for (int k = 0; k < f.count; ++k) {
        if (k) out << ' ';
        switch (f.kind) {
            case Kind::Int: out << static_cast<const int*>(f.target)[k]; break;
            case Kind::Float: out << static_cast<const float*>(f.target)[k]; break;
            case Kind::Double: out << static_cast<const double*>(f.target)[k]; break;
            case Kind::Unsigned: out << static_cast<const unsigned*>(f.target)[k]; break;
            case Kind::Text: break;
        }
    }
    return out.str();
}

// Gives HOME with exactly one slash added when it lacks one: "/home/u" becomes "/home/u/". False
// when the variable is unset or empty.
bool home_directory(std::string& out) {
    const char* home = getenv("HOME");
    if (!home || !*home) return false;
    out = home;
    if (out.back() != '/') out += '/';
    return true;
}

}  // namespace

namespace {

// Reads the file into s; false with one message when a line is missing or does not match.
// *good counts the lines read before the first refused one.
bool read_settings(const char* path, Settings& s, size_t lines_wanted, size_t* good = nullptr) {
    if (good) *good = 0;
    std::ifstream in(path);
    // A file that cannot be opened gives false without a message, unlike a refused line.
    if (!in) return false;
    in.imbue(std::locale::classic());
    // The fields point into s, so each accepted line changes it at once. After a refusal s is a
    // mixture, and only the first *good lines of it come from the file.
    std::vector<Field> fields = fields_of(s);
    // A caller asks for the whole file with size_t(-1), which is cut here to the table's length.
    if (lines_wanted > fields.size()) lines_wanted = fields.size();
    std::string line;
    for (size_t i = 0; i < lines_wanted; ++i) {
        const Field& f = fields[i];
        if (!std::getline(in, line)) {
            fprintf(
                stderr,
                "load_app_data(): %s: the file ends before line %zu; settings left as they were\n",
                path, i + 1);
            return false;
        }
        line = strip(line);
        // Measured without the line end: 1000 characters pass, 1001 are refused before anything of
        // the line is stored.
        if (line.size() > 1000) {
            fprintf(stderr,
                    "load_app_data(): %s: line %zu is too long; settings left as they were\n", path,
                    i + 1);
            return false;
        }
        if (!f.key) {
            // A text line keeps its blanks; "nullstring" stands for an empty text.
            *static_cast<std::string*>(f.target) = line == "nullstring" ? std::string() : line;
            if (good) *good = i + 1;
            continue;
        }
        std::istringstream words(line);
        words.imbue(std::locale::classic());
        std::string key;
        words >> key;
        // The key is compared first, so a line out of place is refused before its values can reach
        // the wrong target.
        if (key != f.key || !parse_values(words, f)) {
            fprintf(stderr,
                    "load_app_data(): %s: line %zu is not \"%s\" and its values; settings left as "
                    "they were\n",
                    path, i + 1, f.key);
            return false;
        }
        if (good) *good = i + 1;
    }
    // A whole file ends with its last setting: more lines are another file's or a torn save's.
    if (lines_wanted == fields.size()) {
        while (std::getline(in, line)) {
            // Blank lines at the end are allowed.
            if (strip(line).empty()) continue;
            fprintf(
                stderr,
                "load_app_data(): %s: lines after the last setting; settings left as they were\n",
                path);
            // *good already counts the full table here, so load_settings_head() still takes the
            // head of such a file although the rest is refused.
            return false;
        }
    }
    return true;
}

// The current settings.
Settings capture() {
    // Also the starting record of the loads: after a reading of the head alone, the later fields
    // still hold the running values.
    Settings s;
    s.toolkit = render_toolkit;
    s.dimension = gViewDimension;
    s.projection = proj_param;
    s.offset_x = viewer.offset_x;
    s.offset_y = viewer.offset_y;
    s.scale = viewer.scale;
    for (int i = 0; i < 4; ++i) s.quaternion[i] = viewer3d.quaternion[i];
    s.scale3d = viewer3d.scale;
    for (int i = 0; i < 3; ++i) s.translation[i] = viewer3d.translation[i];
    s.meridian_upright = viewer3d.meridian_upright ? 1 : 0;
    s.dynamic_content = mGraphicComponent::apply_dynamic_content ? 1 : 0;
    s.theme = int(mGraphicComponent::theme);
    // Without a base map the last applied block, or the defaults, is what gets saved; a live map
    // replaces it below because its settings may have changed since.
    s.map = gSettingsMapBlock;
    if (map_graph) {
        const tagMapColor colors[3] = {*map_graph->GetMapColorByTheme(0),
                                       *map_graph->GetMapColorByTheme(1),
                                       *map_graph->GetMapColorByTheme(2)};
        s.map = settings_from_map(map_graph->get_map_graph_param(), colors);
    }
    const layoutManager& l = gMainWindowLayoutMan;
    s.layout_view = l.LayoutView;
    s.legend_style = l.LegendStyle;
    s.use_title = l.UseGraphLayerTitle ? 1 : 0;
    s.use_grid = l.UseMapGrid ? 1 : 0;
    // x, y, width, height for each, in the order of rect_keys in fields_of() and of the same list
    // in apply_rest(); the three must change together. The texts below follow the same rule.
    const tagLayoutRect* rects[4] = {&l.WindowRect, &l.TitleRect, &l.CanvasRect, &l.LegendRect};
    for (int i = 0; i < 4; ++i) {
        s.rects[i][0] = rects[i]->x;
        s.rects[i][1] = rects[i]->y;
        s.rects[i][2] = rects[i]->width;
        s.rects[i][3] = rects[i]->height;
    }
    s.title_index = l.TitleLayerIndex;
    s.legend_index = l.LegendLayerIndex;
    const char* texts[5] = {l.PrimaryTitle, l.SecondaryTitle, l.AbscissaText, l.OrdinateText,
                            l.LegendUnit};
    for (int i = 0; i < 5; ++i) s.texts[i] = texts[i];
    s.isoline_preview = gDrawIsolinePreview;
    s.layer_titles = gAppPreferences.draw_layer_titles ? 1 : 0;
    s.period = gAppPreferences.AnimationPeriod;
    s.interval = gAppPreferences.AnimationInterval;
    s.data_directory = gAppPreferences.data_directory;
    return s;
}

// The head of a file written by another build or by hand: a toolkit or view this program does not
// have keeps the one it has, with one line.
void apply_head(const Settings& s) {
    // Toolkit and view are judged separately, so a refused toolkit does not keep a valid view
    // dimension from being taken.
    if (s.toolkit == 1) render_toolkit = s.toolkit;
    else
        std::fprintf(stderr,
                     "Settings file: RenderToolkit %d is not a toolkit of talvix (1); kept %d.\n",
                     s.toolkit, render_toolkit);
    if (s.dimension >= 0 && s.dimension <= 2) gViewDimension = s.dimension;
    else
        std::fprintf(stderr, "Settings file: ViewDimension %d is not 0, 1 or 2; kept %d.\n",
                     s.dimension, gViewDimension);
}

// A projection block with a type no projection can be made for is not taken (0 asks for the
// region's default at start).
bool usable_projection(const micapsproj_param& p) {
    // An empty definition text is the sign that no projection exists for the type. Type 0 is
    // accepted before the definition is asked for.
    char text[256];
    if (p.ProjectionType == 0 || projection_definition(p.ProjectionType, p.ProjectionCenterLon,
                                                       p.ProjectionCenterLat, text, sizeof text)[0])
        return true;
    std::fprintf(
        stderr,
        "Settings file: ProjectionType %d has no projection; the projection is not changed.\n",
        p.ProjectionType);
    return false;
}

// Applies what lies beyond the head. Toolkit, view dimension and projection are handled by
// apply_head() and take_projection(), which run before this on both loading paths.
void apply_rest(const Settings& s) {
    viewer.offset_x = s.offset_x;
    viewer.offset_y = s.offset_y;
    viewer.scale = s.scale;
    for (int i = 0; i < 4; ++i) viewer3d.quaternion[i] = s.quaternion[i];
    viewer3d.scale = s.scale3d;
    for (int i = 0; i < 3; ++i) viewer3d.translation[i] = s.translation[i];
    // Switches are on only for exactly 1; a 2 in the file counts as off. The same holds for the
    // other flags below.
    viewer3d.meridian_upright = s.meridian_upright == 1;
    mGraphicComponent::apply_dynamic_content = s.dynamic_content == 1;
    // The range is checked before the cast, so a number outside 0 to 2 leaves the running theme as
    // it is.
    if (s.theme >= 0 && s.theme <= 2) mGraphicComponent::theme = tagGraphicsTheme(s.theme);
    gSettingsMapBlock = s.map;
    // Must follow the copy: s.map began as a capture, and its own flag may still be that of the
    // defaults.
    gSettingsMapBlock.present = true;
    // With no map yet, the values stay in gSettingsMapBlock alone.
    if (map_graph) {
        map_graph->set_map_graph_param(settings_to_map_param(s.map));
        for (int theme = 0; theme < 3; ++theme) {
            tagMapColor colour = settings_to_map_color(s.map, theme);
            map_graph->SetMapColorByTheme(theme, colour);
        }
    }
    layoutManager& l = gMainWindowLayoutMan;
    l.LayoutView = s.layout_view;
    l.LegendStyle = s.legend_style;
    l.UseGraphLayerTitle = s.use_title == 1;
    l.UseMapGrid = s.use_grid == 1;
    tagLayoutRect* rects[4] = {&l.WindowRect, &l.TitleRect, &l.CanvasRect, &l.LegendRect};
    for (int i = 0; i < 4; ++i)
        *rects[i] = {s.rects[i][0], s.rects[i][1], s.rects[i][2], s.rects[i][3]};
    // The canvas component records its mask for the stored rectangle.
    l.SetCanvasRect(l.CanvasRect.x, l.CanvasRect.y, l.CanvasRect.width, l.CanvasRect.height);
    l.TitleLayerIndex = s.title_index;
    l.LegendLayerIndex = s.legend_index;
    char* texts[5] = {l.PrimaryTitle, l.SecondaryTitle, l.AbscissaText, l.OrdinateText,
                      l.LegendUnit};
    for (int i = 0; i < 5; ++i) mCopyTextWhole(texts[i], 128, s.texts[i].c_str());
    gl_man.layout = &gMainWindowLayoutMan;
    gDrawIsolinePreview = s.isoline_preview;
    gAppPreferences.draw_layer_titles = s.layer_titles == 1;
    // A value outside the accepted set leaves the running preference without a message: a period
    // of 7 or an interval of 3 changes nothing.
    if (s.period >= 1 && s.period <= 5) gAppPreferences.AnimationPeriod = s.period;
    if (s.interval == 0 || s.interval == 6 || s.interval == 12 || s.interval == 24)
        gAppPreferences.AnimationInterval = s.interval;
    // Strictly less leaves room for the terminating null. A longer path is passed over whole, as a
    // shortened one would name another directory.
    if (s.data_directory.size() < sizeof gAppPreferences.data_directory)
        mCopyText(gAppPreferences.data_directory, sizeof gAppPreferences.data_directory,
                  s.data_directory.c_str());
}

// Lines 1 to 6: toolkit, view dimension and the projection block.
const size_t kHeadLines = 6;

// The start's one reading: the rest of a whole file, kept until the base map exists.
struct HeldSettings {
    Settings s;
    // The verdict of usable_projection() from the first step, kept so that the second step neither
    // checks again nor repeats the message.
    bool projection_usable = false;
};
// Null when nothing waits to be applied. load_settings_head() fills it and load_held_settings()
// empties it.
std::unique_ptr<HeldSettings>& held_settings() {
    static std::unique_ptr<HeldSettings> held;
    return held;
}

// The projection of the file, when it differs: new handles and a re-projected base map, or the
// previous projection when no handle can be made.
void take_projection(const micapsproj_param& projection) {
    if (projection == proj_param) return;
    // get_proj_handle() reads the global proj_param, so the new projection has to be in place
    // before the call and the old one is needed to go back. The map is told only after the handles
    // were made.
    micapsproj_param previous = proj_param;
    proj_param = projection;
    if (!get_proj_handle(0.25)) proj_param = previous;
    else if (map_graph) map_graph->OnProjChange();
}

}  // namespace

// The pointer stays good until the next call, which assigns the static string anew. The text is
// empty when there is no home directory, so callers test its first character.
const char* settings_file_path() {
    static std::string path;
    std::string home;
    path = home_directory(home) ? home + "tvconfig16.ini" : std::string();
    return path.c_str();
}

// False means the file was refused and nothing was applied. With projection_only just the first
// six lines are read, so damage further down does not matter.
bool load_app_data(const char* path, bool projection_only) {
    if (!path || !*path) return false;
    Settings s = capture();
    if (!read_settings(path, s, projection_only ? 6 : size_t(-1))) return false;
    apply_head(s);
    if (projection_only) {
        // Sets the parameters only: no handles are renewed here and the map is not told, unlike
        // take_projection() below.
        if (usable_projection(s.projection)) proj_param = s.projection;
        return true;
    }
    // The comparison comes first, so an unchanged projection is neither checked nor rebuilt. When
    // a new one fails, the remaining settings are still applied and the result is still true.
    if (s.projection != proj_param && usable_projection(s.projection))
        take_projection(s.projection);
    apply_rest(s);
    return true;
}

bool load_settings_head(const char* path) {
    // Drops anything held from an earlier call, so a failure below cannot leave old settings for
    // load_held_settings().
    held_settings().reset();
    if (!path || !*path) return false;
    auto held = std::make_unique<HeldSettings>();
    held->s = capture();
    size_t good = 0;
    const bool whole = read_settings(path, held->s, size_t(-1), &good);
    if (good < kHeadLines) return false;
    apply_head(held->s);
    held->projection_usable = usable_projection(held->s.projection);
    // Parameters only, as no handles are made at this stage.
    if (held->projection_usable) proj_param = held->s.projection;
    if (whole) held_settings() = std::move(held);
    return true;
}

bool load_held_settings() {
    // Moved out before use, so the held settings are applied once and a second call returns false.
    std::unique_ptr<HeldSettings> held = std::move(held_settings());
    if (!held) return false;
    // Does nothing while proj_param still equals what the head set; if it was changed in between,
    // the file's projection is taken again, now with handles and the map.
    if (held->projection_usable) take_projection(held->s.projection);
    apply_rest(held->s);
    return true;
}

namespace {

// Takes its own copy because the table needs pointers to members that are not const; the caller's
// record is not touched.
bool write_settings(const char* path, Settings s) {
    std::vector<Field> fields = fields_of(s);
    std::ostringstream out;
    out.imbue(std::locale::classic());
    for (const Field& f : fields) {
        if (!f.key) {
            const std::string& text = *static_cast<const std::string*>(f.target);
            out << (text.empty() ? "nullstring" : text) << '\n';
        } else {
            out << f.key << ' ' << format_values(f) << '\n';
        }
    }
    // A temporary of its own beside the file, written through and flushed before it takes the
    // file's name: two programs saving at once leave one whole file, never a mix.
    const std::string text = out.str();
    QSaveFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly)) return false;
    // A short write or a failed flush abandons the temporary, and the file already there keeps its
    // content.
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace

// Writes the state as captured, title and legend layer indexes included, and does so in batch mode
// too; save_settings_now() differs on both points.
bool save_app_data(const char* path) {
    if (!path || !*path) return false;
    return write_settings(path, capture());
}

bool save_settings_now() {
    // A batch run leaves the user's settings file alone.
    if (gBatchMode) return false;
    const char* path = settings_file_path();
    if (!*path) return false;
    // The page layout's title and legend layers are this run's; the next start has none.
    Settings s = capture();
    s.title_index = s.legend_index = -1;
    return write_settings(path, s);
}

// Renews the handles from the global proj_param, so that must be set first. On failure it prints a
// message and returns false, without restoring any earlier projection; take_projection() does that
// itself.
bool get_proj_handle(float scale) {
    int viewport[4] = {0, 0, 0, 0};
    // Until the graphics instance exists the viewport stays all zero, and the handles are asked
    // for with width and height 0.
    if (mgral::_instance) mgral::getViewport(viewport);
    if (renew_projection_handles(proj_param.ProjectionType, viewport[2], viewport[3],
                                 proj_param.ProjectionCenterLon, proj_param.ProjectionCenterLat,
                                 scale) != 0) {
        fprintf(stderr, "Fail to get projection handle.\n");
        return false;
    }
    return true;
}
