// The session blocks of each layer kind, read back in the order they were written.
#include "app/sessionLayers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <istream>
#include <memory>
#include <sstream>
#include <vector>

#include "app/GLWidget.h"
#include "app/layerKindRows.h"
#include "app/openMessages.h"
#include "layers/images/mGraphicLayerMultichannelNephogram.h"
#include "layers/images/mGraphicLayerNephogram.h"
#include "data/micaps_data14.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/layerTypes.h"
#include "graphics/layoutManager.h"
#include "layers/chart/mGraphicSynopticChart.h"
#include "layers/contour/mGraphicLayerGrid.h"
#include "layers/model/mGraphicLayerCrossSection.h"
#include "layers/model/mGraphicLayerUniversalModel.h"
#include "layers/station/mGraphicLayerCityforecast.h"
#include "layers/station/mGraphicLayerStation.h"
#include "layers/station/mGraphicLayerSurface.h"
#include "layers/station/mGraphicLayerTyphoon.h"
#include "layers/station/mGraphicLayerUpperair.h"
#include "layers/stream/mGraphicLayerStream.h"
#include "map/vector/mGraphicLayerEsriShape.h"
#include "sounding/mGraphicLayerTlogp.h"
#include "sounding/mGraphicTlogp.h"

namespace {

using Entries = std::vector<mContourData>;

bool failed(std::istream& in) {
    in.setstate(std::ios::failbit);
    return false;
}

// A block of one line whose layer cannot be made: the line is passed over.
bool skip_line_block(std::istream& in) {
    std::string line;
    while (std::getline(in, line))
        if (line.find_first_not_of(" \t\r") != std::string::npos) return true;
    return failed(in);
}

// The rest of the current line, or the next line when nothing is left on it, trimmed.
bool read_path_line(std::istream& in, std::string& path) {
    in >> std::ws;
    if (!std::getline(in, path)) return failed(in);
    while (!path.empty() && (path.back() == '\r' || path.back() == ' ' || path.back() == '\t'))
        path.pop_back();
    return true;
}

layoutManager* page_of(graphicsLayerManager& list) {
    return list.layout ? list.layout : &gMainWindowLayoutMan;
}

// The wind layer keeps the automatic colour it was given unless the saved one is the user's.
void apply_stream_param(mGraphicLayerStream* layer, const tagGraphicLayerStreamParam& saved) {
    const int own = layer->param.color_index;
    const unsigned int own_colour = layer->param.color;
    layer->param = saved;
    if (saved.color_index >= 0) {
        layer->param.color_index = own;
        layer->param.color = own_colour;
    } else {
        mGraphicLayerContour::release_contour_color(own);
    }
}

// A station or grid layer's blocks: its contour entries, then its own settings.
template <class Layer, class Param>
bool restore_contour_layer(std::istream& in, mGraphicLayer* layer, Param& param, bool has_param) {
    Entries entries;
    if (!mGraphicLayerContour::read_contour_entries(in, entries)) return false;
    if (has_param && !(in >> param)) return false;
    if (Layer* own = dynamic_cast<Layer*>(layer)) own->set_contour_entries(entries);
    return true;
}

template <class Layer, class Param>
bool restore_station_plot(std::istream& in, mGraphicLayer* layer) {
    Param param;
    if (!restore_contour_layer<Layer>(in, layer, param, true)) return false;
    if (Layer* own = dynamic_cast<Layer*>(layer)) own->param = param;
    return true;
}

// An image layer takes the saved palette when it differs from its own, and rebuilds.
void apply_palette(mGraphicLayerNephogram* layer, const tagGraphicNephogramParam& param) {
    if (layer->param != param) {
        layer->param = param;
        layer->GenBatchList();
    }
}

// An autosave is headed by its own path and the time it was written; the chart kept the heading
// of its own file, which a chart with a file takes back from it.
void take_chart_heading(const std::string& chart_file, micaps_data14& record) {
    micaps_data14 own;
    if (chart_file.empty() || read_datatype14(chart_file.c_str(), own) != 0) {
        std::snprintf(record.description, sizeof record.description, "%s", chart_file.c_str());
        return;
    }
    std::memcpy(record.description, own.description, sizeof record.description);
    record.year = own.year;
    record.month = own.month;
    record.day = own.day;
    record.hour = own.hour;
    record.forecast_period = own.forecast_period;
}

}  // namespace

bool restore_surface(std::istream& in, mGraphicLayer* layer) {
    return restore_station_plot<mGraphicLayerSurface, tagGraphicLayerSurfaceParam>(in, layer);
}

bool restore_upperair(std::istream& in, mGraphicLayer* layer) {
    return restore_station_plot<mGraphicLayerUpperair, tagGraphicLayerUpperairParam>(in, layer);
}

bool restore_station(std::istream& in, mGraphicLayer* layer) {
    return restore_station_plot<mGraphicLayerStation, tagGraphicLayerStationParam>(in, layer);
}

bool restore_grid(std::istream& in, mGraphicLayer* layer) {
    int none = 0;
    return restore_contour_layer<mGraphicLayerGrid>(in, layer, none, false);
}

bool restore_stream(std::istream& in, mGraphicLayer* layer) {
    tagGraphicLayerStreamParam param;
    if (!restore_contour_layer<mGraphicLayerStream>(in, layer, param, true)) return false;
    if (auto* wind = dynamic_cast<mGraphicLayerStream*>(layer)) apply_stream_param(wind, param);
    return true;
}

mGraphicLayer* restore_chart(std::istream& in, const std::string& name,
                             graphicsLayerManager& list) {
    Entries entries;
    std::string autosave;
    if (!mGraphicLayerContour::read_contour_entries(in, entries) || !read_path_line(in, autosave))
        return nullptr;
    // Read before any refusal below, so the next record starts where it should.
    tagSynopticChartParam style;
    const bool styled = read_chart_style(in, &style);
    bool from_autosave = false;
    const std::string source = chart_session_source(name, autosave, &from_autosave);
    const bool never_saved = !QFileInfo(QFile::decodeName(name.c_str())).isFile() &&
                             name.find_first_not_of("0123456789") == std::string::npos;
    std::unique_ptr<mGraphicSynopticChart> chart;
    if (!source.empty()) {
        micaps_data14 record;
        if (read_datatype14(source.c_str(), record) != 0) return nullptr;
        if (from_autosave) take_chart_heading(never_saved ? std::string() : name, record);
        // Built under the file it was read from (a chart without a name builds no elements).
        chart.reset(new mGraphicSynopticChart(source.c_str(), record));
        chart->layer_name = never_saved ? std::string() : name;
    } else if (never_saved) {
        chart.reset(new mGraphicSynopticChart);  // new and never edited: nothing was autosaved
    } else {
        std::fprintf(stderr, "%s: the chart and its autosave file %s cannot be read.\n",
                     name.c_str(), autosave.c_str());
        return nullptr;
    }
    chart->SetLayout(page_of(list));
    chart->set_contour_entries(entries);
    chart->update_graph_param(chart.get(), 2);
    if (styled) chart->set_chart_param(style);
    if (from_autosave) {
        chart->adopt_autosave_file(autosave);
        chart->mark_changed();  // edits newer than the chart's file, or never saved
    } else if (is_chart_autosave_path(autosave) &&
               QFileInfo(QFile::decodeName(autosave.c_str())).isFile()) {
        std::remove(autosave.c_str());  // older than the chart's file: nothing to keep
    }
    return chart.release();
}

bool restore_sounding(std::istream& in, mGraphicLayer* layer) {
    auto* sounding = dynamic_cast<mGraphicLayerTlogp*>(layer);
    if (sounding && sounding->diagram) return bool(in >> *sounding->diagram);
    mGraphicTlogp scratch{tag_micaps_data5()};
    in >> scratch;
    return true;
}

bool restore_typhoon(std::istream& in, mGraphicLayer* layer) {
    auto* typhoon = dynamic_cast<mGraphicLayerTyphoon*>(layer);
    return typhoon ? bool(in >> *typhoon) : skip_line_block(in);
}

bool restore_cityforecast(std::istream& in, mGraphicLayer* layer) {
    auto* cities = dynamic_cast<mGraphicLayerCityforecast*>(layer);
    return cities ? bool(in >> *cities) : skip_line_block(in);
}

bool restore_no_blocks(std::istream&, mGraphicLayer*) { return true; }

bool restore_image(std::istream& in, mGraphicLayer* layer) {
    tagGraphicNephogramParam param;
    if (!(in >> param)) return false;
    if (auto* image = dynamic_cast<mGraphicLayerNephogram*>(layer)) apply_palette(image, param);
    return true;
}

bool restore_multichannel(std::istream& in, mGraphicLayer* layer) {
    tagGraphicMultichannelNephogramParam saved;
    if (!(in >> saved)) return false;
    auto* image = dynamic_cast<mGraphicLayerMultichannelNephogram*>(layer);
    if (!image) return true;
    const int s = saved.shown;
    const bool same = s >= 0 && s < int(saved.palettes.size()) &&
                      s < int(image->param.palettes.size()) &&
                      image->param.palettes[s] == saved.palettes[s];
    image->set_param(saved);
    if (image->param.shown >= 0 && image->param.shown < image->channel_count()) {
        if (!same) image->OnPaletteChanged(image->param.shown);
    } else {
        image->show_first_drawable_channel();  // the saved channel is gone: the first that shows
    }
    return true;
}

// Without its dataset the layer's block is still read, into a layer with no fields.
bool restore_model(std::istream& in, mGraphicLayer* layer) {
    auto* model = dynamic_cast<mGraphicLayerUniversalModel*>(layer);
    if (!model) {
        UniversalModel none;
        mGraphicLayerUniversalModel scratch("", none);
        scratch.SetLayout(&gMainWindowLayoutMan);
        return scratch.read_session_block(in) || failed(in);
    }
    if (!model->read_session_block(in)) return failed(in);
    // The restored sub-layers are the ones the time and level steps move, as when opened.
    for (tag_graphics_layer& entry : model->layers->graphics_layers)
        entry.selected = entry.layer != nullptr;
    return true;
}

mGraphicLayer* restore_cross_section(std::istream& in, const std::string& name,
                                     graphicsLayerManager& list) {
    std::unique_ptr<mGraphicLayerCrossSection> layer(new mGraphicLayerCrossSection(name.c_str()));
    layer->SetLayout(page_of(list));
    if (!(in >> *layer)) return nullptr;
    return layer.release();
}

bool restore_shape(std::istream& in, mGraphicLayer* layer) {
    tagGraphicEsriShapeParam style;
    if (!(in >> style)) return false;
    if (auto* shape = dynamic_cast<mGraphicLayerEsriShape*>(layer)) shape->set_shape_param(style);
    return true;
}

bool is_chart_autosave_path(const std::string& path) {
    const QFileInfo info(QFile::decodeName(path.c_str()));
    const QString name = info.fileName();
    const QDir dir(QFile::decodeName(chart_autosave_directory().c_str()));
    return name.startsWith("m14_") && name.endsWith(".tmp") && info.absoluteDir() == dir;
}

std::string chart_session_source(const std::string& name, const std::string& autosave,
                                 bool* from_autosave) {
    *from_autosave = false;
    const QFileInfo chart(QFile::decodeName(name.c_str()));
    const QFileInfo saved(QFile::decodeName(autosave.c_str()));
    const bool has_chart = !name.empty() && chart.isFile();
    const bool has_autosave =
        is_chart_autosave_path(autosave) && saved.isFile() && saved.size() > 0;
    if (has_autosave && (!has_chart || saved.lastModified() > chart.lastModified())) {
        *from_autosave = true;
        return autosave;
    }
    return has_chart ? name : std::string();
}

namespace {

// A record of the kind: its file read as the kind's load reads it, then its blocks.
mGraphicLayer* make_layer_of_code(std::istream& in, int type, const std::string& name,
                                  graphicsLayerManager& list) {
    const LayerKind* kind = layer_kind(type);
    if (!kind || !kind->restorable()) return nullptr;  // written without blocks (KML among them)
    if (kind->restore_record) return kind->restore_record(in, name, list);
    // File > Open's checks first: a FIFO or a device named in the session would block its reader.
    const std::string unusable = unopenable_reason(name.c_str());
    LoadedLayer loaded;
    if (unusable.empty()) loaded = load_layer_of_kind(*kind, name.c_str());
    else
        std::fprintf(stderr, "%s: %s; its layer is not restored.\n", name.c_str(),
                     unusable.c_str());
    std::unique_ptr<mGraphicLayer> layer(loaded.layer);
    if (layer) layer->SetLayout(page_of(list));
    if (!kind->restore(in, layer.get())) return failed(in), nullptr;
    // A picture carries its projection: the chart takes it over, as when the file is opened.
    if (layer && kind->image() && kind->open && !kind->open(loaded, false)) return nullptr;
    return layer.release();
}

}  // namespace

mGraphicLayer* make_session_layer(std::istream& in, int type, const std::string& name,
                                  graphicsLayerManager& list) {
    mGraphicLayer* layer = make_layer_of_code(in, type, name, list);
    if (layer && in.fail()) {
        delete layer;
        return nullptr;
    }
    if (layer && !layer->layout) layer->SetLayout(page_of(list));
    return layer;
}

namespace {

// Why a record whose blocks were read gave no layer.
std::string why_not_restored(int type, const std::string& name) {
    const LayerKind* kind = layer_kind(type);
    if (!kind || !kind->restorable())
        return std::string(kind ? kind->name : "this kind of layer") + " layers are not kept";
    const std::string unusable = unopenable_reason(name.c_str());
    return unusable.empty() ? "its file cannot be read" : unusable;
}

// The chart autosave of ours a damaged chart entry names on a line of its own, when the
// file is there.
std::string autosave_named_in(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t end = line.find_last_not_of(" \t\r");
        line.erase(end == std::string::npos ? 0 : end + 1);
        line.erase(0, std::min(line.size(), line.find_first_not_of(" \t")));
        if (!line.empty() && is_chart_autosave_path(line) &&
            QFileInfo(QFile::decodeName(line.c_str())).isFile())
            return line;
    }
    return std::string();
}

// A chart whose entry cannot be read names the autosave that holds its newer drawing.
void offer_chart_autosave(stored_entry_left_out& entry) {
    if (entry.type != kChartLayerType) return;
    bool from_autosave = false;
    const std::string autosave = autosave_named_in(entry.text);
    if (autosave.empty()) return;
    chart_session_source(entry.name, autosave, &from_autosave);
    if (!from_autosave) return;
    // A chart never saved is named by its component id.
    if (entry.name.find_first_not_of("0123456789") == std::string::npos) entry.name.clear();
    entry.reason += "; its drawing is kept in " + autosave + ", which File > Open reads";
}

}  // namespace

int read_session_layers(std::istream& in, graphicsLayerManager& list,
                        std::vector<stored_entry_left_out>* left_out) {
    auto make = [&list, left_out](std::istream& s, int type, const std::string& name) {
        mGraphicLayer* layer = make_session_layer(s, type, name, list);
        if (!layer && !s.fail() && left_out)
            left_out->push_back({name, why_not_restored(type, name), type, std::string()});
        return layer;
    };
    const size_t noted = left_out ? left_out->size() : 0;
    const int added = read_graphics_layers(in, list, make, left_out);
    for (size_t i = noted; left_out && i < left_out->size(); ++i)
        offer_chart_autosave((*left_out)[i]);
    return added;
}
