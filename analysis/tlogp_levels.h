// Searches and interpolations in the level array of a sounding (surface
// first). Only valid levels take part; 9999 or false when there is no answer.
#ifndef TALVIX_ANALYSIS_TLOGP_LEVELS_H
#define TALVIX_ANALYSIS_TLOGP_LEVELS_H

#include "analysis/tag_physics_layer.h"

int get_layer_p(const tag_physics_layer* layers, int n,
                double p);  // first valid level at exactly p; -1
int get_layer_n(const tag_physics_layer* layers, int n, int i);  // i when level i is valid; -1
const tag_physics_layer* first_valid_layer(const tag_physics_layer* layers,
                                           int n);  // null when none

// t and td at p, in ln p between the bracketing levels (near) or between the
// first level and the first level at or above p (far).
bool interpolate_t_at_p_near(const tag_physics_layer* layers, int n, double& t, double& td,
                             double p);
bool interpolate_t_at_p_far(const tag_physics_layer* layers, int n, double& t, double& td,
                            double p);

// Height and pressure where the temperature first falls to t (deg C); the
// height search passes over levels without a height.
double interpolate_z_at_t(const tag_physics_layer* layers, int n, double t);
double interpolate_p_at_t(const tag_physics_layer* layers, int n, double t);
double interpolate_p_at_z(const tag_physics_layer* layers, int n,
                          double z);  // hPa, linear in height

double z_t0(const tag_physics_layer* layers, int n);
double z_tm20(const tag_physics_layer* layers, int n);
double z_tm30(const tag_physics_layer* layers, int n);
double p_t0(const tag_physics_layer* layers, int n);
double p_tm20(const tag_physics_layer* layers, int n);
double p_tm30(const tag_physics_layer* layers, int n);

// The level (p, z, t, td, wind) at pressure p or height z, linear in p or z
// between levels that have a height and a wind; the wind through its u and v
// components. The output stays cleared (valid false) when that fails.
void interpolate_layer_at_p(tag_physics_layer& level, const tag_physics_layer* layers, int n,
                            double p);
void interpolate_layer_at_z(tag_physics_layer& level, const tag_physics_layer* layers, int n,
                            double z);

#endif
