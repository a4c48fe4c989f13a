#pragma once
// SYNOP bulletins (land "AAXX", ship "BBXX", buoy "ZZYY") decoded into surface observations.
#include <string>
#include <vector>

#include "data/micaps_station_data.h"

struct syncStation {
    int id;  // five-digit WMO index
    char name[20];
    double lat, lon;  // degrees, negative south and west
    double altitude;  // m
};

// Decodes every report of the file into surface; directory holds "worldstations.txt",
// which places the land stations. 0 once the file is open, -1 when it cannot be opened.
int read_synop(const char* path, const char* directory, micaps_data1& surface);

// The station list file; 0, or -1 with a message when it cannot be opened.
int readSyncStations(const char* path, std::vector<syncStation>& stations);

// Reports placed nowhere: a land station the station list does not hold, a ship or buoy
// without its position.
int count_unplaced_reports(const micaps_data1& surface);

// Visibility in km of a two-character VV code; 9999 when missing.
double decodeVisibility(const char* code);
// 6-hour precipitation in mm of a three-character RRR code; 9999 when missing.
double decodePrecipitation(const char* code);
