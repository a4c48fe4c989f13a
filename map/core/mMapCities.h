#ifndef MAP_CORE_MMAPCITIES_H
#define MAP_CORE_MMAPCITIES_H

// One city labelled on the base map.
struct tagMapCity {
    int id;       // 10000000 + country * 10000 + serial within the country
    int country;  // ISO 3166-1 numeric
    int kind;     // 0 national capital, 1..3 lesser cities (selects the marker)
    char name[32];
    wchar_t wname[32];
    float lon;  // degrees
    float lat;  // degrees
};

const int MAP_CITY_COUNT = 366;

extern const tagMapCity mMapCities[MAP_CITY_COUNT];

#endif
