// Characteristic levels of the surface parcel (the first valid level).
#ifndef TALVIX_ANALYSIS_TLOGP_PARCEL_LEVELS_H
#define TALVIX_ANALYSIS_TLOGP_PARCEL_LEVELS_H

#include "analysis/tag_physics_layer.h"

bool LCL(const tag_physics_layer* layers, int n, double& p, double& t);  // hPa, deg C
bool CCL(const tag_physics_layer* layers, int n, double& p,
         double& t);                                // sounding temperature there
double Tc(const tag_physics_layer* layers, int n);  // convective temperature
bool LFC(const tag_physics_layer* layers, int n, double& p, double& t, double& td);  // parcel t
bool EL(const tag_physics_layer* layers, int n, double& p, double& t,
        double& td);  // sounding t, td

// The same searches from known lower levels, so that callers which already
// hold the LCL or the LFC do not search again.
bool LFC_from_LCL(const tag_physics_layer* layers, int n, double p_c, double t_c, double& p,
                  double& t, double& td);
bool EL_from_LFC(const tag_physics_layer* layers, int n, double p_f, double t_f, double& p,
                 double& t, double& td);
double Tc_from_CCL(const tag_physics_layer* layers, int n, double p_c, double t_c);

#endif
