#include "app/modelNavigation.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/mduFileTime.h"
#include "app/appGlobals.h"
#include "app/fileDispatch.h"
#include "graphics/graphicsLayerManager.h"
#include "layers/chart/mGraphicSynopticChart.h"
#include "layers/model/mGraphicLayerUniversalModel.h"
#include "util/mFileSystem.h"

namespace {

bool ask_before_losing_edits(const std::string& chart) {
    return QMessageBox::question(
               QApplication::activeWindow(), QObject::tr("Talvora"),
               QObject::tr("The chart %1 has unsaved changes, which stepping it to another "
                           "file discards. Step it anyway?")
                   .arg(QString::fromLocal8Bit(chart.c_str())),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

// A path handed out by malloc, released when it goes out of scope.
struct OwnedPath {
    char* text;
    explicit OwnedPath(char* t) : text(t) {}
    ~OwnedPath() { std::free(text); }
    OwnedPath(const OwnedPath&) = delete;
    OwnedPath& operator=(const OwnedPath&) = delete;
};

bool contains(const std::vector<int>& list, int value) {
    for (int v : list)
        if (v == value) return true;
    return false;
}

// False for a chart whose unsaved edits the user (or the animation) keeps.
bool may_replace(int index, bool animating) {
    if (gl_man.get_layer_type(index) != kChartLayerType) return true;
    auto* chart = dynamic_cast<mGraphicSynopticChart*>(gl_man.graphics_layers[size_t(index)].layer);
    if (!chart || !chart->is_unsaved()) return true;
    return !animating && unsaved_chart_consent()(gl_man.get_layer_filename(index));
}

mFileSystem cursor_for(int layer_type) {
    mFileSystem cursor;
    cursor.init();
    cursor.setFileFilter(layer_type == kGradsLayerType ? "*.ctl" : "*");
    return cursor;
}

// The first (forward) or last file of the directory that holds `name`, with that directory in
// front.
std::string wrapped_file(mFileSystem& cursor, const std::string& name, bool forward) {
    const size_t slash = name.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string("./") : name.substr(0, slash + 1);
    const std::string kept = cursor.getWorkingDir();
    cursor.setWorkingDir(folder.c_str());
    char found[260];
    const bool any =
        forward ? cursor.getFirstFile(found, 1, true) : cursor.getLastFile(found, 1, true);
    cursor.setWorkingDir(kept.c_str());
    return any ? found : std::string();
}

// The next file in the direction whose kind (as the dispatcher detects it) is that of name,
// wrapping at the ends of the directory; empty when the directory holds no other.
std::string neighbour_of_same_kind(mFileSystem& cursor, const std::string& name, bool forward) {
    const int kind = find_data_type(name.c_str());
    std::string at = name;
    // A directory's listing bounds the walk; the cap only guards against a listing that changes.
    for (int walked = 0; walked < 100000; ++walked) {
        OwnedPath next(cursor.getNeighborFile(at.c_str(), forward ? 1 : -1, 1));
        const std::string candidate =
            next.text ? std::string(next.text) : wrapped_file(cursor, at, forward);
        if (candidate.empty() || candidate == name || candidate == at) return std::string();
        if (find_data_type(candidate.c_str()) == kind) return candidate;
        at = candidate;
    }
    return std::string();
}

void step_in_time(int index, bool forward, bool animating) {
    gl_man.current_layer = index;
    const std::string name = gl_man.get_layer_filename(index);
    if (name.empty() || !may_replace(index, animating)) return;
    const int type = gl_man.get_layer_type(index);
    const int direction = forward ? 1 : -1;
    const int interval = gAppPreferences.AnimationInterval;
    if (IsMicapsGraphicsLayer(type) && interval != 0) {
        OwnedPath shifted(
            mduGetFilenameByRelativeTimeInterval(name.c_str(), interval * direction, 3));
        if (shifted.text) process_micaps_file(shifted.text, false);
        return;
    }
    mFileSystem cursor = cursor_for(type);
    const std::string target = neighbour_of_same_kind(cursor, name, forward);
    if (!target.empty()) process_micaps_file(target.c_str(), false);
}

// The model layer of the entry when it has selected sub-layers, else null.
mGraphicLayerUniversalModel* model_with_selected_sublayers(int index) {
    const tag_graphics_layer& entry = gl_man.graphics_layers[size_t(index)];
    if (!entry.layer || !layer_type_is(entry.layer_type, TYPE_DATASET)) return nullptr;
    auto* model = dynamic_cast<mGraphicLayerUniversalModel*>(entry.layer);
    if (!model) return nullptr;
    for (const tag_graphics_layer& sub : model->layers->graphics_layers)
        if (sub.selected && sub.layer) return model;
    return nullptr;
}

void step_in_level(int index, bool up) {
    gl_man.current_layer = index;
    const std::string name = gl_man.get_layer_filename(index);
    if (name.empty() || !may_replace(index, false)) return;
    mFileSystem cursor = cursor_for(gl_man.get_layer_type(index));
    OwnedPath next(cursor.getNeighborDir(name.c_str(), up ? -1 : 1, 1));
    // A dataset with no file of its name in a level directory beside it holds its levels itself:
    // its selected sub-layers step.
    mGraphicLayerUniversalModel* model = model_with_selected_sublayers(index);
    if (model && !(next.text && QFileInfo(QFile::decodeName(next.text)).isFile())) {
        model->NavigateInLevel(up);
        return;
    }
    if (next.text) process_micaps_file(next.text, false);
}

// Walks the list, whose length is read again after each step since a step replaces entries;
// false when no layer or sub-layer is selected.
template <class StepLayer, class StepModel>
bool walk_layers(StepLayer step_layer, StepModel step_model) {
    const std::vector<int> selected = gl_man.get_selected_layers();
    bool any = false;
    for (int i = 0; i < gl_man.layer_count(); ++i) {
        if (contains(selected, i)) {
            step_layer(i);
            any = true;
        } else if (mGraphicLayerUniversalModel* model = model_with_selected_sublayers(i)) {
            step_model(*model);
            any = true;
        }
    }
    return any;
}

// Every layer of the list and every sub-layer of its model layers, in list order, with its name.
std::vector<std::pair<const mGraphicLayer*, std::string>> shown_layers() {
    std::vector<std::pair<const mGraphicLayer*, std::string>> out;
    for (const tag_graphics_layer& entry : gl_man.graphics_layers) {
        if (!entry.layer) continue;
        out.emplace_back(entry.layer, entry.layer->name());
        if (const graphicsLayerManager* subs = entry.layer->sub_layers())
            for (const tag_graphics_layer& sub : subs->graphics_layers)
                if (sub.layer) out.emplace_back(sub.layer, sub.layer->name());
    }
    return out;
}

}  // namespace

std::function<bool(const std::string&)>& unsaved_chart_consent() {
    static std::function<bool(const std::string&)> consent = ask_before_losing_edits;
    return consent;
}

bool navigate_in_time(bool forward, bool animating) {
    const int hours = gAppPreferences.AnimationInterval;
    return walk_layers([&](int i) { step_in_time(i, forward, animating); },
                       [&](mGraphicLayerUniversalModel& m) { m.NavigateInTime(forward, hours); });
}

std::string navigate_in_level(bool up) {
    const auto before = shown_layers();
    walk_layers([&](int i) { step_in_level(i, up); },
                [&](mGraphicLayerUniversalModel& m) { m.NavigateInLevel(up); });
    for (const auto& shown : shown_layers())
        if (std::find(before.begin(), before.end(), shown) == before.end()) return shown.second;
    return std::string();
}
