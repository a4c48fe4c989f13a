#ifndef GRAPHICS_GRAPHICSLAYERMANAGER_H
#define GRAPHICS_GRAPHICSLAYERMANAGER_H

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "graphics/layerTypes.h"
#include "graphics/mLabelPlacer.h"
#include "graphics/tagGraphicsTheme.h"
#include "graphics/tag_graphics_layer.h"
#include "mgral/GRAPHICS_DIMENSION.h"

class layoutManager;
class mGraphicComponent;
class mGraphicCompositeComponent;
class mGraphicLayer;
class mGraphicThumbnail;

// The ordered list of layers the canvas draws, with the current layer and the
// drawing layer (the editable one that receives chart elements). A model
// layer keeps a second list of its sub-layers, reached through (layer, sub).
class graphicsLayerManager {
  public:
    graphicsLayerManager();
    ~graphicsLayerManager();  // deletes every layer and thumbnail
    graphicsLayerManager(const graphicsLayerManager&) = delete;
    graphicsLayerManager& operator=(const graphicsLayerManager&) = delete;

    int add_graphic_layer(int type, mGraphicLayer* layer);  // the new position
    int add_graphic_layer(int type, bool visible, mGraphicLayer* layer);
    void replace_graphic_layer(mGraphicLayer* layer);  // into the current slot

    void remove_layer(int index, bool keep_slot);
    void remove_layer(int index, int sub, bool keep_slot);
    // When either leaves the list empty, the memory the layers held goes back to the system.
    void remove_zombie_layers(bool drop_empty_models);
    void remove_all_layers();
    void remove_all_thumbnails();

    void show_layer(int index);
    void show_layer(int index, int sub);
    void hide_layer(int index);
    void hide_layer(int index, int sub);
    void set_drawing_layer(int index);
    void set_drawing_graphics(int type, mGraphicLayer* layer);
    void find_drawing_layer();  // first visible editable entry
    void find_current_layer();  // first visible entry
    mGraphicLayer* get_current_graphics() const;
    mGraphicLayer* get_drawing_graphics() const;
    std::vector<mGraphicLayer*> get_all_drawn_graphics() const;  // editable type-14 layers
    std::string get_layer_filename(int index) const;
    int get_layer_type(int index) const;
    int layer_count() const { return static_cast<int>(graphics_layers.size()); }

    std::vector<int> get_selected_layers() const;
    void set_selected_layers(const std::vector<int>& positions);
    void select_all_layers();
    void deselect_all_layers();
    bool is_layer_selected(int index, int sub) const;  // sub 0: the entry, k: sub-layer k-1
    void toggle_layer_selection_state(int index, int sub);

    // Stable sort by drawing class; order[new position] = old position.
    void sortLayers(std::vector<int>& order);

    void draw_graphics(bool always_on);
    // The labels of the shown layers measured, in drawing order (MeasureLabels).
    void measure_labels();
    void draw_layer_titles();
    // The box the layer titles and the colour bars take at the lower left of the frame (device
    // pixels); empty when neither is drawn. Labels are placed around it.
    mScreenBox title_area() const;
    bool titles_shown = false;  // the canvas draws the layer titles
    void draw_thumbnails(bool show_titles);
    void add_thumbnail(mGraphicThumbnail* thumbnail);  // takes ownership
    void IncreContourShadeCount();
    void DecreContourShadeCount();
    int get_number_particle_layers() const;

    // ---- Chart element editing: positions in degrees, drawing tool codes ----
    // Elements go into the drawing chart (type 14), made on demand, and the cross
    // line (170) into a cross-section layer (type 18). Each add returns the new
    // element, owned by the layer it went into, or null when the code makes no
    // element (nothing is then kept).
    mGraphicComponent* add_graphic_element(int code, float x, float y);  // weather symbol
    mGraphicComponent* add_graphic_element(int code, float x, float y, const char* text);
    // size < 0: the code's colour and size; labels 158 and 250 go into the highlighted isoline.
    mGraphicComponent* add_graphic_element(int code, float x, float y, const char* text,
                                           unsigned int colour, int size);
    // A wind from a drag, or the cross line (170).
    mGraphicComponent* add_graphic_element(int code, float x0, float y0, float x1, float y1);
    mGraphicComponent* add_graphic_element(int code, float x0, float y0, float x1, float y1,
                                           float speed);  // 234, m/s
    // Lines and isolines, smoothed by the spline (235 kept as drawn).
    mGraphicComponent* add_graphic_element(int code, int n, const float* xs, const float* ys);
    // width or style < 0: the element's own defaults.
    mGraphicComponent* add_graphic_element(int code, int n, const float* xs, const float* ys,
                                           unsigned int colour, int width, int style);
    // A pasted RGBA picture (copied), placed on the page.
    mGraphicComponent* add_graphic_element(int width, int height, unsigned char* pixels);
    // Puts back an element the caller holds (redo, undoing a removal). Returned:
    // the drawing chart owns it. Null: not taken (no chart to draw into, or no
    // isoline of parent_id), and the caller still owns it.
    mGraphicComponent* add_graphic_element(mGraphicComponent* element);
    mGraphicComponent* add_graphic_element(std::uint64_t parent_id, mGraphicComponent* element);

    // Hit test of the drawing chart's elements, the one drawn nearest the point first; true when
    // the highlight changed or stays.
    bool update_highlight(float x, float y);
    void set_highlight(mGraphicComponent* element);  // null clears; not owned
    // The highlighted element moved (degrees); it stays owned by its chart. False when none.
    bool move_graphic_element(float dx, float dy);
    // Reshapes the highlighted line or isoline with a pen stroke; true when changed.
    bool modify_graphic_element(int n, const float* xs, const float* ys);
    // New ends of the highlighted line segment; false when none is highlighted.
    bool modify_graphic_element(float x0, float y0, float x1, float y1);
    // Deletes the highlighted element; nothing without one or without a drawing chart.
    void remove_highlighted_element();
    // Deletes the element of that id: the id when removed, 0 when none, -1 without a drawing layer.
    long long remove_graphic_element(std::uint64_t id);
    // Deletes the element of the id and appends the one given (a kept clone), which
    // the chart then owns; null (caller keeps it) without a drawing chart.
    mGraphicComponent* replace_graphic_element(std::uint64_t id, mGraphicComponent* element);
    void remove_selected_element() {}
    // Whether a line code is drawn as an isoline (the rest are line strips).
    static bool is_isoline_code(int code);

    void set_graphics_theme(tagGraphicsTheme theme);
    void set_graphics_dimension(GRAPHICS_DIMENSION dimension);
    void OnProjChange();
    void OnDimensionChanged();
    void OnRenderToolkitChanged();

    // Told of every layer about to be deleted, with the layer taking its slot (null when
    // none): replacing, removing, dropping and clearing all pass here.
    std::function<void(mGraphicLayer* leaving, mGraphicLayer* replacement)> on_layer_leaving;

    layoutManager* layout;  // not owned
    std::vector<tag_graphics_layer> graphics_layers;
    std::vector<mGraphicThumbnail*> thumbnails;  // owned
    int current_layer;
    int drawing_layer;
    mGraphicComponent* highlighted;  // not owned
    double hit_tolerance;

  private:
    bool valid(int index) const { return index >= 0 && index < layer_count(); }
    graphicsLayerManager* inner_list(int index) const;  // of a model entry, else null
    mGraphicLayer* drawing_chart(bool make);            // the type-14 drawing layer; null when none
    mGraphicComponent* into_chart(mGraphicComponent* element);  // adds, or deletes it: null
    bool reshape(mGraphicComponent* line_owner, int n, const float* xs, const float* ys);
    mGraphicComponent* element_at(const mGraphicCompositeComponent& chart, float x, float y) const;
    void erase_entry(int index);
    void delete_all_layers();
    void notify_leaving(mGraphicLayer* leaving, mGraphicLayer* replacement);
};

// Makers of the layers that drawn elements go into, registered by layers/:
// 14 an empty synoptic chart, 18 an empty cross-section layer (the cross line
// is handed to it with take_cross_line). Null removes a maker.
using drawing_layer_maker = mGraphicLayer* (*)();
void register_drawing_layer_maker(int type, drawing_layer_maker maker);

// The top-level layers of the program.
extern graphicsLayerManager gl_man;

// Session form of a layer list: a count line, then per entry a header line,
// the layer's name line and the blocks its layer writes.
std::ostream& operator<<(std::ostream& out, const graphicsLayerManager& list);

// Re-creates the layer of one stored entry from its type code and name (the
// path), reading its blocks from the stream; it must consume the blocks even
// when it returns null because the data file cannot be read again. A block it
// cannot read fails the stream, which ends the list there.
using session_layer_maker =
    std::function<mGraphicLayer*(std::istream& in, int type, const std::string& name)>;
// An entry of a stored layer list that was not restored, and why.
struct stored_entry_left_out {
    std::string name;
    std::string reason;
    int type = 0;
    std::string text;  // of a damaged entry: its lines as far as they were found
};
// Reads a stored layer list into `list`; the number of layers added, or -1
// when the stream does not hold a layer list. An entry whose blocks cannot be
// read costs only itself: the list goes on at the next entry, and the entry
// is named in `left_out` when given.
int read_graphics_layers(std::istream& in, graphicsLayerManager& list,
                         const session_layer_maker& make,
                         std::vector<stored_entry_left_out>* left_out = nullptr);

// One entry of a stored layer list (the top list or a dataset's sub-layers), as its header
// and name lines give it.
struct stored_layer_entry {
    long number = 0;  // from 1
    long count = 0;   // of the list
    int type = 0;
    bool editable = false;
    bool visible = false;
    std::string name;  // the name line whole: a path, or a sub-layer's field index
    std::string text;  // a damaged entry's lines, from its header to the next entry's
};
// Reads the blocks of one entry; false (or a failed stream) when they cannot be read.
using stored_entry_reader = std::function<bool(std::istream& in, const stored_layer_entry& entry)>;
enum class layer_list_read { missing, cut_short, whole };
// Told of an entry whose header or blocks cannot be read.
using damaged_entry_note = std::function<void(const stored_layer_entry& entry)>;
// Reads a stored layer list: the count line, then each entry's header and name lines, after
// which `read_blocks` reads its blocks. An entry that cannot be read gets a message beginning
// with `where`; it ends the list, or, with `damaged` given, is noted there and the list goes
// on at the next entry's header (cut_short when some entry was lost).
layer_list_read read_layer_list(std::istream& in, const char* where,
                                const stored_entry_reader& read_blocks,
                                const damaged_entry_note& damaged = nullptr);

#endif
