#pragma once
// Contour levels for a value range: interval and first and last level.
void calccontourvalues(int element_id, int level, double minimum, double maximum, double* first,
                       double* interval, double* last);
