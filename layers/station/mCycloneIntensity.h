#ifndef LAYERS_STATION_MCYCLONEINTENSITY_H
#define LAYERS_STATION_MCYCLONEINTENSITY_H

// Intensity classes of tropical cyclones by maximum wind (m/s): the number
// of thresholds 10.8, 17.1, 24.4, 32.6, 41.4 and 50.9 a speed exceeds (0 to
// 6), -1 for the missing value 9999.
int findIntensityLevel(double speed);
// The class colour (packed); the track colour for a missing class.
unsigned int intensity_color(int level, unsigned int fallback);

#endif
