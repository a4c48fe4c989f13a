// One level of a sounding with its derived values; 9999 marks a missing value.
#ifndef TALVIX_ANALYSIS_TAG_PHYSICS_LAYER_H
#define TALVIX_ANALYSIS_TAG_PHYSICS_LAYER_H

struct tag_physics_layer {
    bool valid;         // pressure, temperature and dew point known
    double p;           // hPa
    double z;           // height, in the sounding's unit
    double t;           // deg C
    double td;          // dew point, deg C
    double wind_dir;    // degrees
    double wind_speed;  // m/s
    double e;           // saturation vapour pressure, hPa
    double q;           // specific humidity, kg/kg
    double qs;          // saturation specific humidity
    double rh;          // q/qs
    double fc;          // condensation function
    double theta;
    double theta_se;
    double theta_se_s;
    double tw;   // wet-bulb temperature
    double tt;   // total energy temperature
    double ts;   // moist static energy temperature
    double tss;  // saturated static energy temperature
    double t_virtual;
    double theta_v;
};

// valid false and every value 9999.
void init_physics_layer(tag_physics_layer& level);

#endif
