#ifndef MAP_CORE_MMAPPROVINCES_H
#define MAP_CORE_MMAPPROVINCES_H

// One province of a country's province table; row 0 is the whole country.
struct tagMapProvince {
    int country;      // ISO 3166-1 numeric
    int province;     // province number, the region field of the country's map file
    int color_index;  // 1..7 into MCOLOR_SHADE_PROVINCE_MAP (0 in row 0)
    wchar_t name[32];
};

extern const tagMapProvince mMapProvincesAU[12];
extern const tagMapProvince mMapProvincesBR[28];
extern const tagMapProvince mMapProvincesCA[14];
extern const tagMapProvince mMapProvincesCN[33];
extern const tagMapProvince mMapProvincesFR[23];
extern const tagMapProvince mMapProvincesDE[17];
extern const tagMapProvince mMapProvincesIT[21];
extern const tagMapProvince mMapProvincesJP[48];
extern const tagMapProvince mMapProvincesES[19];
extern const tagMapProvince mMapProvincesGB[5];
extern const tagMapProvince mMapProvincesUS[52];

// Seven packed colours with alpha 0, then a 0 entry.
// The fill colours, MCOLOR_SHADE_PROVINCE_MAP, are the foundation's (util/mColorTables.h).

// The province table of a country and its row count; null and 0 when it has none.
const tagMapProvince* get_province_table(int country, int* count);
// Table row holding province number `province`, or -1.
int find_province_row(int country, int province);
// Province number of table row `row` (what a province choice stores), or -1.
int province_number_of_row(int country, int row);
// Fill colour of a province (packed ARGB): opaque for provinces, alpha 0 for region 0.
unsigned map_province_color(int country, int region);

#endif
