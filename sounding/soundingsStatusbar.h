#ifndef TALVIX_SOUNDING_SOUNDINGSSTATUSBAR_H
#define TALVIX_SOUNDING_SOUNDINGSSTATUSBAR_H

class QLabel;

// The cursor readout of the one soundings window; null until it is built.
extern QLabel* soundingsStatusbar;

#endif
