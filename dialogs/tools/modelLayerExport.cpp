/*
 * Writes one displayed model sub-layer to a file in one of three formats. export_model_sublayer()
 * uses the layer type and the actual class to choose a grid, wind or volume exporter, and these
 * call the format writers. Data on a projected grid is refused, and combinations without a writer
 * come back as not_covered, so the caller can tell them from a failed write. The layer's id
 * doubles as the model index that leads back to its element and dataset.
 */
#include "dialogs/tools/modelLayerExport.h"

#include <vector>

#include "data/UniversalModel.h"
#include "data/grads_export.h"
#include "data/micapsGridFiles.h"
#include "data/rainbow_convert.h"
#include "data/rainbow_files.h"
#include "graphics/tag_graphics_layer.h"
#include "layers/contour/mGraphicLayerGrid.h"
#include "layers/contour/mGraphicLayerPreprojectedGrid.h"
#include "layers/stream/mGraphicLayerStream.h"
#include "volume/mGraphicLayerVolume.h"

namespace {

typedef tagModelExportResult Result;

// The converters and writers used here return 0 on success; every other code becomes failed.
Result result_of(int code) { return code == 0 ? Result::written : Result::failed; }

// The rainbow variable of a sub-layer: its element id and level type.
rainbow_data1_variable variable_of(const UniversalModel& model, int index) {
    // The index combines four values; time and level are decoded as well but not needed for the
    // variable.
    int element, level_type, time_index, level_index;
    model.InterpretCommonIndex(index, element, level_type, time_index, level_index);
    rainbow_data1_variable v;
    v.element_id = element;
    v.level_type = level_type;
    return v;
}

// Expects one grid per level, in the same order as levels. The record is built in memory first, so
// a failed conversion returns before the file is written.
Result write_rainbow(const char* path, const std::vector<micaps_data4>& grids,
                     const rainbow_data1_variable& v, const std::vector<double>& levels) {
    rainbow_data1 record;
    if (convert_datatype4_rainbow1(grids, {v}, {0}, levels, record) != 0) return Result::failed;
    return result_of(write_rainbow1(path, record));
}

Result export_grid(const UniversalModel& model, int index, const micaps_data4& grid,
                   const char* path, tagModelExportFormat format) {
    // Checked before the format, so a projected grid is reported as projected whatever format was
    // asked for.
    if (grid.projection != 0) return Result::projected;
    switch (format) {
        case tagModelExportFormat::grads: return result_of(convert_datatype4_gxgrid(path, grid));
        case tagModelExportFormat::rainbow:
            return write_rainbow(path, {grid}, variable_of(model, index), {double(grid.level)});
        case tagModelExportFormat::micaps: return result_of(write_datatype4(path, grid));
    }
    return Result::not_covered;
}

// The wind record keeps no projection: the dataset's grid of the field tells.
Result export_wind(UniversalModel& model, int index, const micaps_data11& wind, const char* path,
                   tagModelExportFormat format) {
    // When the dataset has no grid for this index there is nothing to check against, and the wind
    // is written as unprojected.
    const micaps_data4* source = model.FindGridField(index);
    if (source && source->projection != 0) return Result::projected;
    switch (format) {
        case tagModelExportFormat::grads: return result_of(convert_datatype11_gxgrid(path, wind));
        case tagModelExportFormat::micaps: return result_of(write_datatype11(path, wind));
        case tagModelExportFormat::rainbow: break;
    }
    return Result::not_covered;
}

Result export_volume(const UniversalModel& model, int index, mGraphicLayerVolume& volume,
                     const char* path) {
    // Tests the model's full grids, as the cut-out taken below is derived from them.
    for (const micaps_data4& g : volume.modelData.grids)
        if (g.projection != 0) return Result::projected;
    const tagUniversalModelTemporalData* cut = volume.getVolumeDataOfInterest();
    std::vector<micaps_data4> grids(cut->grids.begin(), cut->grids.end());
    std::vector<double> levels;
    // Bounded by both the declared count and the list's real size: a level_count of 5 with 4
    // stored levels gives 4.
    for (int k = 0; k < volume.modelData.level_count && k < int(volume.modelData.levels.size());
         ++k)
        levels.push_back(volume.modelData.levels[k]);
    // Grids and levels are paired by position. With 4 levels but 3 grids, the ones after the gap
    // would get the wrong level, so nothing is written.
    if (grids.size() != levels.size()) return Result::failed;  // a level could not be cut
    return write_rainbow(path, grids, variable_of(model, index), levels);
}

}  // namespace

// The comparison is exact, so these strings must equal the filters offered by the file dialog. Any
// other text, an empty one included, selects micaps.
tagModelExportFormat model_export_format(const QString& filter) {
    if (filter == QLatin1String("GrADS (*.ctl)")) return tagModelExportFormat::grads;
    if (filter == QLatin1String("Talvora (*.bin)")) return tagModelExportFormat::rainbow;
    return tagModelExportFormat::micaps;
}

tagModelExportResult export_model_sublayer(UniversalModel& model, const tag_graphics_layer& entry,
                                           const QByteArray& path, tagModelExportFormat format) {
    if (!entry.layer || path.isEmpty()) return Result::failed;
    // Only the low 32 bits of the id are used as the model index.
    const int index = int(static_cast<unsigned int>(entry.layer->id));
    const char* name = path.constData();
    // The type number only picks the branch; dynamic_cast then confirms the class, so an entry
    // whose number and object disagree ends as not_covered and is never misread.
    switch (entry.layer_type) {
        case 4:
            if (mGraphicLayerGrid* grid = dynamic_cast<mGraphicLayerGrid*>(entry.layer))
                return export_grid(model, index, grid->grid, name, format);
            if (mGraphicLayerPreprojectedGrid* grid =
                    dynamic_cast<mGraphicLayerPreprojectedGrid*>(entry.layer))
                return export_grid(model, index, grid->grid, name, format);
            return Result::not_covered;
        case 11:
            if (mGraphicLayerStream* stream = dynamic_cast<mGraphicLayerStream*>(entry.layer))
                return export_wind(model, index, stream->wind, name, format);
            return Result::not_covered;
        case 120:
            // Volumes have a writer for the rainbow format only, so other formats are turned away
            // before the layer is examined.
            if (format != tagModelExportFormat::rainbow) return Result::not_covered;
            if (mGraphicLayerVolume* volume = dynamic_cast<mGraphicLayerVolume*>(entry.layer))
                return export_volume(model, index, *volume, name);
            return Result::not_covered;
        default: return Result::not_covered;
    }
}
