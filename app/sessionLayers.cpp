// One row per layer type code of the session file: what is read, in order, and which layer
// it becomes.
#include "app/sessionLayers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <istream>
#include <limits>
#include <memory>
#include <vector>

#include "app/GLWidget.h"
#include "app/fileOpeners.h"
#include "app/hdfGuard.h"
#include "data/awx_data.h"
#include "data/gpf_data.h"
#include "data/grib2/read_grib2.h"
#include "data/hdf4_data.h"
#include "data/hdf5_data.h"
#include "data/micapsGridFiles.h"
#include "data/micaps_data14.h"
#include "data/micaps_datatype5.h"
#include "data/micaps_station_files.h"
#include "data/radar_mosaic.h"
#include "data/read_grads.h"
#include "data/read_grib1.h"
#include "data/read_grib_gribapi.h"
#include "data/read_netcdf.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/layoutManager.h"
#include "layers/chart/mGraphicSynopticChart.h"
#include "layers/contour/mGraphicLayerGrid.h"
#include "layers/images/mGraphicLayerMultichannelNephogramGPF.h"
#include "layers/images/mGraphicLayerMultichannelNephogramHDF.h"
#include "layers/images/mGraphicLayerMultichannelNephogramHDF5.h"
#include "layers/images/mGraphicLayerNephogramAWX.h"
#include "layers/images/mGraphicLayerNephogramDiamond.h"
#include "layers/images/mGraphicLayerRadar.h"
#include "layers/model/mGraphicLayerCrossSection.h"
#include "layers/model/mGraphicLayerUniversalModel.h"
#include "layers/station/mGraphicLayerCityforecast.h"
#include "layers/station/mGraphicLayerStation.h"
#include "layers/station/mGraphicLayerStationInfo.h"
#include "layers/station/mGraphicLayerSurface.h"
#include "layers/station/mGraphicLayerTyphoon.h"
#include "layers/station/mGraphicLayerUpperair.h"
#include "layers/stream/mGraphicLayerStream.h"
#include "map/mGraphicMap.h"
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
    while (!path.empty() && (path.back() == '\r' || path.back() == ' ' || path.back() == '\t')) path.pop_back();
    return true;
}

layoutManager* page_of(graphicsLayerManager& list) {
    return list.layout ? list.layout : &gMainWindowLayoutMan;
}

template <class Layer>
Layer* with_entries(Layer* layer, const Entries& entries, graphicsLayerManager& list) {
    layer->SetLayout(page_of(list));
    layer->set_contour_entries(entries);
    return layer;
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

mGraphicLayer* make_contour_layer(std::istream& in, int type, const char* path, graphicsLayerManager& list) {
    Entries entries;
    if (!mGraphicLayerContour::read_contour_entries(in, entries)) return nullptr;
    switch (type) {
        case 1:
        case 31: {
            tagGraphicLayerSurfaceParam param;
            if (!(in >> param)) return nullptr;
            micaps_data1 observations;
            const bool read = type == 31 ? read_synop_observations(path, observations)
                                         : read_datatype1(path, observations) == 0;
            if (!read) return nullptr;
            auto* layer = with_entries(new mGraphicLayerSurface(path, observations), entries, list);
            layer->param = param;
            return layer;
        }
        case 2: {
            tagGraphicLayerUpperairParam param;
            if (!(in >> param)) return nullptr;
            micaps_data2 observations;
            if (read_datatype2(path, observations) != 0) return nullptr;
            auto* layer = with_entries(new mGraphicLayerUpperair(path, observations), entries, list);
            layer->param = param;
            return layer;
        }
        case 3: {
            tagGraphicLayerStationParam param;
            if (!(in >> param)) return nullptr;
            micaps_data3 values;
            if (read_datatype3(path, values) != 0) return nullptr;
            auto* layer = with_entries(new mGraphicLayerStation(path, values), entries, list);
            layer->param = param;
            return layer;
        }
        case 4: {
            micaps_data4 grid;
            if (read_datatype4(path, grid) != 0) return nullptr;
            return with_entries(new mGraphicLayerGrid(path, grid), entries, list);
        }
        case 11: {
            tagGraphicLayerStreamParam param;
            if (!(in >> param)) return nullptr;
            micaps_data11 wind;
            if (read_datatype11(path, wind) != 0) return nullptr;
            auto* layer = with_entries(new mGraphicLayerStream(path, wind), entries, list);
            apply_stream_param(layer, param);
            return layer;
        }
        default:
            return nullptr;
    }
}

mGraphicLayer* make_chart(std::istream& in, const std::string& name, graphicsLayerManager& list) {
    Entries entries;
    std::string autosave;
    if (!mGraphicLayerContour::read_contour_entries(in, entries) || !read_path_line(in, autosave)) return nullptr;
    bool from_autosave = false;
    const std::string source = chart_session_source(name, autosave, &from_autosave);
    const bool never_saved = !QFileInfo(QFile::decodeName(name.c_str())).isFile() &&
                             name.find_first_not_of("0123456789") == std::string::npos;
    std::unique_ptr<mGraphicSynopticChart> chart;
    if (!source.empty()) {
        micaps_data14 record;
        if (read_datatype14(source.c_str(), record) != 0) return nullptr;
        if (from_autosave) {
            // The autosave carries its own path as description: the chart's is what a save gives.
            std::snprintf(record.description, sizeof record.description, "%s", never_saved ? "" : name.c_str());
        }
        // Built under the file it was read from (a chart without a name builds no elements).
        chart.reset(new mGraphicSynopticChart(source.c_str(), record));
        chart->layer_name = never_saved ? std::string() : name;
    } else if (never_saved) {
        chart.reset(new mGraphicSynopticChart);  // new and never edited: nothing was autosaved
    } else {
        std::fprintf(stderr, "%s: the chart and its autosave file %s cannot be read.\n", name.c_str(),
                     autosave.c_str());
        return nullptr;
    }
    chart->SetLayout(page_of(list));
    chart->set_contour_entries(entries);
    chart->update_graph_param(chart.get(), 2);
    if (from_autosave) {
        chart->adopt_autosave_file(autosave);
        chart->mark_changed();  // edits newer than the chart's file, or never saved
    } else if (is_chart_autosave_path(autosave) && QFileInfo(QFile::decodeName(autosave.c_str())).isFile()) {
        std::remove(autosave.c_str());  // older than the chart's file: nothing to keep
    }
    return chart.release();
}

mGraphicLayer* make_sounding(std::istream& in, const char* path) {
    tag_micaps_data5 soundings;
    if (read_datatype5(path, soundings) != 0) {
        mGraphicTlogp scratch{tag_micaps_data5()};
        in >> scratch;
        return nullptr;
    }
    std::unique_ptr<mGraphicLayerTlogp> layer(new mGraphicLayerTlogp(path, soundings));
    if (layer->diagram) {
        if (!(in >> *layer->diagram)) return nullptr;
    } else {
        mGraphicTlogp scratch{tag_micaps_data5()};
        in >> scratch;
    }
    return layer.release();
}

// An image layer takes the saved palette when it differs from its own, and rebuilds.
mGraphicLayer* with_palette(mGraphicLayerNephogram* layer, const tagGraphicNephogramParam& param, const char* path) {
    if (!layer->image()) {
        std::fprintf(stderr, "%s: the picture could not be built from the file.\n", path);
        delete layer;
        return nullptr;
    }
    if (layer->param != param) {
        layer->param = param;
        layer->GenBatchList();
    }
    return layer;
}

mGraphicLayer* make_image(std::istream& in, int type, const char* path) {
    tagGraphicNephogramParam param;
    if (!(in >> param)) return nullptr;
    if (type == 13) {
        micaps_data13 image;
        if (read_datatype13(path, image) != 0) return nullptr;
        return with_palette(new mGraphicLayerNephogramDiamond(path, image), param, path);
    }
    if (type == 100) {
        RADAR_MOSAIC mosaic;
        if (read_radarmosaic(path, mosaic) != 0) return nullptr;
        return with_palette(new mGraphicLayerRadar(path, mosaic), param, path);
    }
    AWX_DATA awx;
    if (read_awx(path, awx) != 0) return nullptr;
    return with_palette(new mGraphicLayerNephogramAWX(path, awx), param, path);
}

mGraphicLayerMultichannelNephogram* read_multichannel(int type, const char* path) {
    if (type == 102) {
        GPF_DATA gpf;
        return read_gpf(path, gpf) == 0 ? new mGraphicLayerMultichannelNephogramGPF(path, gpf) : nullptr;
    }
    const HdfKind kind = type == 104 ? HDF_KIND_4 : HDF_KIND_5;
    char reason[256];
    if (hdf_file_kind(path) != kind || !hdf_file_reads_safely(path, kind, reason, sizeof reason)) {
        std::fprintf(stderr, "%s: not a readable HDF file.\n", path);
        return nullptr;
    }
    if (kind == HDF_KIND_4) {
        HDF4_DATA hdf;
        return read_hdf4(path, hdf) == 0 ? new mGraphicLayerMultichannelNephogramHDF(path, hdf) : nullptr;
    }
    HDF5_DATA hdf;
    return read_hdf5(path, hdf) == 0 ? new mGraphicLayerMultichannelNephogramHDF5(path, hdf) : nullptr;
}

mGraphicLayer* make_multichannel(std::istream& in, int type, const char* path) {
    tagGraphicMultichannelNephogramParam saved;
    if (!(in >> saved)) return nullptr;
    mGraphicLayerMultichannelNephogram* layer = read_multichannel(type, path);
    if (!layer) return nullptr;
    const int s = saved.shown;
    const bool same = s >= 0 && s < int(saved.palettes.size()) && s < int(layer->param.palettes.size()) &&
                      layer->param.palettes[s] == saved.palettes[s];
    layer->set_param(saved);
    bool shows = false;
    if (layer->param.shown >= 0 && layer->param.shown < layer->channel_count()) {
        if (!same) layer->OnPaletteChanged(layer->param.shown);
        shows = true;
    } else {
        shows = layer->show_first_drawable_channel();
    }
    if (!shows) {
        std::fprintf(stderr, "%s: no channel of the file can be shown.\n", path);
        delete layer;
        return nullptr;
    }
    return layer;
}

bool read_dataset(int type, const char* path, UniversalModel& model) {
    int result = -1;
    switch (type) {
        case 105: result = read_netcdf(path, model, true); break;
        case 106: result = read_grib1(path, model, true); break;
        case 107: result = read_grib2(path, model, true); break;
        case 108: result = read_grib_gribapi(path, nullptr, model, true); break;
        case 109: result = read_grads(path, model, true); break;
        default: break;
    }
    if (result != 0 || model.elements.empty()) return false;
    if (type == 105 || type == 109) pair_named_wind_components(model);
    model.AddDerivedGridField();
    model.FindCommonIndexBitCounts();
    return true;
}

mGraphicLayer* make_model(std::istream& in, int type, const char* path, graphicsLayerManager& list) {
    UniversalModel model;
    const bool read = read_dataset(type, path, model);
    if (!read) model.clear();
    // Without its dataset the layer still reads its block, making no sub-layer.
    std::unique_ptr<mGraphicLayerUniversalModel> layer(new mGraphicLayerUniversalModel(path, model));
    layer->SetLayout(page_of(list));
    if (!layer->read_session_block(in)) return failed(in), nullptr;
    if (!read) return nullptr;
    // The restored sub-layers are the ones the time and level steps move, as when opened.
    for (tag_graphics_layer& entry : layer->layers->graphics_layers) entry.selected = entry.layer != nullptr;
    return layer.release();
}

mGraphicLayer* make_cross_section(std::istream& in, const char* path, graphicsLayerManager& list) {
    std::unique_ptr<mGraphicLayerCrossSection> layer(new mGraphicLayerCrossSection(path));
    layer->SetLayout(page_of(list));
    if (!(in >> *layer)) return nullptr;
    return layer.release();
}

mGraphicLayer* make_shape(std::istream& in, const char* path, graphicsLayerManager& list) {
    tagGraphicEsriShapeParam style;
    if (!(in >> style)) return nullptr;
    const mGraphicMap* map = dynamic_cast<const mGraphicMap*>(page_of(list)->map);
    auto* layer = new mGraphicLayerEsriShape(path, map ? map : map_graph, style);
    layer->SetLayout(page_of(list));
    return layer;
}

}  // namespace

bool is_chart_autosave_path(const std::string& path) {
    const QFileInfo info(QFile::decodeName(path.c_str()));
    const QString name = info.fileName();
    const QDir dir(QFile::decodeName(chart_autosave_directory().c_str()));
    return name.startsWith("m14_") && name.endsWith(".tmp") && info.absoluteDir() == dir;
}

std::string chart_session_source(const std::string& name, const std::string& autosave, bool* from_autosave) {
    *from_autosave = false;
    const QFileInfo chart(QFile::decodeName(name.c_str()));
    const QFileInfo saved(QFile::decodeName(autosave.c_str()));
    const bool has_chart = !name.empty() && chart.isFile();
    const bool has_autosave = is_chart_autosave_path(autosave) && saved.isFile() && saved.size() > 0;
    if (has_autosave && (!has_chart || saved.lastModified() > chart.lastModified())) {
        *from_autosave = true;
        return autosave;
    }
    return has_chart ? name : std::string();
}

namespace {

mGraphicLayer* make_layer_of_code(std::istream& in, int type, const std::string& name, graphicsLayerManager& list) {
    const char* path = name.c_str();
    switch (type) {
        case 1: case 2: case 3: case 4: case 11: case 31:
            return make_contour_layer(in, type, path, list);
        case 5:
            return make_sounding(in, path);
        case 7: {
            micaps_data7 tracks;
            if (read_datatype7(path, tracks) != 0) return skip_line_block(in), nullptr;
            std::unique_ptr<mGraphicLayerTyphoon> layer(new mGraphicLayerTyphoon(path, tracks));
            if (!(in >> *layer)) return nullptr;
            layer->SetLayout(page_of(list));
            return layer.release();
        }
        case 8: {
            micaps_data8 forecasts;
            if (read_datatype8(path, forecasts) != 0) return skip_line_block(in), nullptr;
            std::unique_ptr<mGraphicLayerCityforecast> layer(new mGraphicLayerCityforecast(path, forecasts));
            if (!(in >> *layer)) return nullptr;
            layer->SetLayout(page_of(list));
            return layer.release();
        }
        case 13: case 100: case 101:
            return make_image(in, type, path);
        case 14:
            return make_chart(in, name, list);
        case 17: {
            micaps_data17 stations;
            if (read_datatype17(path, stations) != 0) return nullptr;
            auto* layer = new mGraphicLayerStationInfo(path, stations);
            layer->SetLayout(page_of(list));
            return layer;
        }
        case 18:
            return make_cross_section(in, path, list);
        case 102: case 103: case 104:
            return make_multichannel(in, type, path);
        case 105: case 106: case 107: case 108: case 109:
            return make_model(in, type, path, list);
        case 112:
            return make_shape(in, path, list);
        default:
            return nullptr;  // written without blocks, and not restored (KML among them)
    }
}

}  // namespace

mGraphicLayer* make_session_layer(std::istream& in, int type, const std::string& name, graphicsLayerManager& list) {
    mGraphicLayer* layer = make_layer_of_code(in, type, name, list);
    if (layer && in.fail()) {
        delete layer;
        return nullptr;
    }
    if (layer && !layer->layout) layer->SetLayout(page_of(list));
    return layer;
}

int read_session_layers(std::istream& in, graphicsLayerManager& list) {
    return read_graphics_layers(in, list, [&list](std::istream& s, int type, const std::string& name) {
        return make_session_layer(s, type, name, list);
    });
}
