#pragma once
// Writing one sub-layer of a model layer to a data file: grids (type code 4) as GrADS, rainbow
// type 1 or MICAPS type 4; wind (11) as GrADS or MICAPS type 11; volumes (120) as rainbow
// type 1 of the levels cut to the volume's region.
#include <QByteArray>
#include <QString>

class UniversalModel;
struct tag_graphics_layer;

enum class tagModelExportFormat { grads, rainbow, micaps };

// The format of a filter of the export's file dialog: "GrADS (*.ctl)", "Talvora (*.bin)",
// anything else MICAPS.
tagModelExportFormat model_export_format(const QString& filter);

enum class tagModelExportResult {
    written,
    not_covered,  // the format does not take this kind of sub-layer: nothing written
    projected,    // the field lies on a map projection: the files would read back as degrees
    failed,       // the writer failed (no folder, no memory, ...)
};

tagModelExportResult export_model_sublayer(UniversalModel& model, const tag_graphics_layer& entry,
                                           const QByteArray& path, tagModelExportFormat format);
