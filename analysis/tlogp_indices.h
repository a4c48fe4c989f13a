// Stability and convection indices of a sounding's level array; 9999 when an
// index has no value for the sounding.
#ifndef TALVIX_ANALYSIS_TLOGP_INDICES_H
#define TALVIX_ANALYSIS_TLOGP_INDICES_H

#include "analysis/tag_physics_layer.h"

typedef tag_physics_layer tlogp_layer;

// Mandatory-level indices (deg C unless noted).
double A(const tlogp_layer* layers, int n);
double IntQ(const tlogp_layer* layers, int n);  // column specific humidity, kg/kg times height
double TT(const tlogp_layer* layers, int n);
double LI(const tlogp_layer* layers, int n);
double SI(const tlogp_layer* layers, int n);
double K(const tlogp_layer* layers, int n);
double Kmod(const tlogp_layer* layers, int n);
double DCI(const tlogp_layer* layers, int n);
double SLW(const tlogp_layer* layers, int n);
double BLI(const tlogp_layer* layers, int n);  // 1000 for a surface above 700 hPa
double Faust(const tlogp_layer* layers, int n);
double Iconve(const tlogp_layer* layers, int n);
double Icondi(const tlogp_layer* layers, int n);
double Icondi_conve(const tlogp_layer* layers, int n);
double JI(const tlogp_layer* layers, int n);
double mJI(const tlogp_layer* layers, int n);
double Teffer(const tlogp_layer* layers, int n);  // always 9999
double TTmod(const tlogp_layer* layers, int n);
double Kmod2(const tlogp_layer* layers, int n);
double MDPI(const tlogp_layer* layers, int n);
double Hd0_20(const tlogp_layer* layers, int n);
double Hd20_40(const tlogp_layer* layers, int n);

// Static-energy stabilities.
double sigma_C(const tlogp_layer* layers, int n);  // always 9999
double sigma_D(const tlogp_layer* layers, int n);
double sigma_L(const tlogp_layer* layers, int n);
double sigma_P(const tlogp_layer* layers, int n);  // always 9999
double sigma_S(const tlogp_layer* layers, int n);

// Parcel energies (J/kg), updraughts (m/s), depths (hPa).
double CAPE(const tlogp_layer* layers, int n);
double CIN(const tlogp_layer* layers, int n);
double w_cape(const tlogp_layer* layers, int n);
double w_cin(const tlogp_layer* layers, int n);
double Wm(const tlogp_layer* layers, int n);
double Dm(const tlogp_layer* layers, int n);
double VV(const tlogp_layer* layers, int n);
double CT(double heating, const tlogp_layer* layers, int n);  // heating in K

// Wind indices.
double Shr(double z_bottom, double z_top, const tlogp_layer* layers, int n);
double SRH(const tlogp_layer* layers, int n);  // 0 without winds, 9999 without heights
double SWEAT(const tlogp_layer* layers, int n);
double TQG(const tlogp_layer* layers, int n);
double SSI(const tlogp_layer* layers, int n);
double SWISS00(const tlogp_layer* layers, int n);
double SWISS12(const tlogp_layer* layers, int n);
double BRN(const tlogp_layer* layers, int n);
double EHI(const tlogp_layer* layers, int n);

// The combined indices from their ingredients, for callers that hold them.
double w_from_energy(double energy);  // sqrt(2 energy)
double Dm_from_Wm(double wm);
double SSI_from(double shr, double cape);
double BRN_from(double shr, double cape);
double EHI_from(double srh, double cape);
double DCI_from(double li, const tlogp_layer* layers, int n);
double SWISS00_from(double si, double shr_300_600, const tlogp_layer* layers, int n);
double SWISS12_from(double li, double shr_0_300, const tlogp_layer* layers, int n);
double CAPE_from_LFC(const tlogp_layer* layers, int n, double p_f, double t_f);
double CAPE_between(const tlogp_layer* layers, int n, double p_f, double t_f,
                    double p_el);  // 0 without an EL
double CIN_from(const tlogp_layer* layers, int n, double p_c, double t_c, double p_f);
double Wm_from_LFC(const tlogp_layer* layers, int n, double p_f, double t_f);
double VV_from_Tc(double tc, const tlogp_layer* layers, int n);

#endif
