#pragma once
// Time and level steps of the model layers: every model layer that is not
// itself selected moves its selected sub-layers (the time step is the
// "AnimationInterval" preference: 0 the dataset's next time, or 6, 12, 24 hours).
void navigate_in_time(bool forward);
void navigate_in_level(bool up);
