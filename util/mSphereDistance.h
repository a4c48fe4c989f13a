#pragma once

// Great-circle distances on a sphere of 6371110 m; degrees in, metres out.

// Law of cosines; the central angle in degrees goes to *degrees (may be null).
double spheredist(double lon1, double lat1, double lon2, double lat2, double* degrees);
// Chord form, accurate for short distances too.
double sphere_dist(double lon1, double lat1, double lon2, double lat2);
