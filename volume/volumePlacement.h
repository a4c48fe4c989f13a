#ifndef VOLUME_VOLUMEPLACEMENT_H
#define VOLUME_VOLUMEPLACEMENT_H

#include <functional>
#include <vector>

#include "volume/volumeGridBuild.h"

// Where a volume's voxels stand. A box lattice over a curved projection is
// resampled so that each voxel holds the field at the map point under it;
// levels are restacked on even heights so that each stands at its own
// (stretched) height between the faces.

// lon/lat to box coordinates (x, -image y); false where the projection fails.
typedef std::function<bool(float lon, float lat, float* x, float* y)> BoxProjection;
// The inverse: box coordinates to lon/lat.
typedef std::function<bool(float x, float y, float* lon, float* lat)> BoxUnprojection;

// The box rectangle (ascending) that the window's outline spans, within
// `clip`; false when nothing of it is left.
struct BoxFrame {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
bool box_frame_of_window(const VolumeWindow& w, float lonStep, float latStep,
                         const BoxProjection& project, const BoxFrame& clip, BoxFrame* frame);

// The window's values (columns x rows x levels, rows from the window's first)
// on columns x rows points spread evenly over the frame, rows from its south
// edge: each the bilinear value of the field at the map point under it, the
// missing value outside the window or where a neighbour is missing.
void resample_onto_box(const VolumeValues& in, const VolumeWindow& w, int levels, float lonStep,
                       float latStep, const BoxFrame& frame, const BoxUnprojection& unproject,
                       float missing, VolumeValues* out);

// Heights (m) of the levels bottom first, raised stretch times above the
// lowest: pressure (100) and sigma (107) levels by the standard atmosphere,
// other level types evenly between the faces.
std::vector<float> stretched_level_heights(int levelType, const std::vector<int>& bottomUpLevels,
                                           float bottom, float top, float stretch);

// Planes on `planes` even heights from the first to the last of `heights`,
// each linear between the two levels around it (missing when either is).
void restack_on_even_heights(const std::vector<float>& heights, int planeSize, int planes,
                             float missing, std::vector<float>* values);

// Minimum and maximum of the present values, again.
void take_value_range(VolumeValues* v, float missing);

// Planes enough to show the thinnest layer between levels at about its
// height, from the level count up to 64; the level count when the levels
// are already evenly spaced.
int even_height_planes(const std::vector<float>& heights);

#endif
