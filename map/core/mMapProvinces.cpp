/*
 * Holds one constant table of provinces for each of eleven countries and answers questions about
 * them by ISO country code. Province numbers come from map data and row positions from a list on
 * screen or in a loop; two lookups convert between them, and the colour function goes from number
 * to row to palette entry. All of them reach the tables through one switch, so a country without a
 * case there behaves as having no rows. Nothing here is changed at run time, so calls may come in
 * any order.
 */
#include "util/mColorTables.h"
#include "map/core/mMapProvinces.h"

// The bound must equal the number of rows: a larger one would add zeroed rows with province 0 and
// an empty name, and they would be counted, because the row count is taken from the array size.
// The header repeats the bound and must change with it. In this table, as in all but the French
// one, row number and province number are equal. From row 1 the colours step by 3 around 1..7,
// giving 1, 4, 7, 3, 6, 2, 5 and again 1, so consecutive rows differ.
const tagMapProvince mMapProvincesAU[12] = {
    {36, 0, 0, L"All"},
    {36, 1, 1, L"Ashmore and Cartier Islands"},
    {36, 2, 4, L"Australian Capital Territory"},
    {36, 3, 7, L"Coral Sea Islands"},
    {36, 4, 3, L"New South Wales"},
    {36, 5, 6, L"Northern Territory"},
    {36, 6, 2, L"Queensland"},
    {36, 7, 5, L"South Australia"},
    {36, 8, 1, L"Tasmania"},
    {36, 9, 4, L"Unknown1"},
    {36, 10, 7, L"Victoria"},
    {36, 11, 3, L"Western Australia"},
};

// Order is by number, not strictly by name: Mato Grosso do Sul is 11 and Mato Grosso 12. Sorting
// again and renumbering would attach names to the wrong outlines, since the numbers match the
// region field of the map file.
const tagMapProvince mMapProvincesBR[28] = {
    {76, 0, 0, L"All"},
    {76, 1, 1, L"Acre"},
    {76, 2, 4, L"Alagoas"},
    {76, 3, 7, L"Amapa"},
    {76, 4, 3, L"Amazonas"},
    {76, 5, 6, L"Bahia"},
    {76, 6, 2, L"Ceara"},
    {76, 7, 5, L"Distrito Federal"},
    {76, 8, 1, L"Espirito Santo"},
    {76, 9, 4, L"Goias"},
    {76, 10, 7, L"Maranhao"},
    {76, 11, 3, L"Mato Grosso do Sul"},
    {76, 12, 6, L"Mato Grosso"},
    {76, 13, 2, L"Minas Gerais"},
    {76, 14, 5, L"Para"},
    {76, 15, 1, L"Paraiba"},
    {76, 16, 4, L"Parana"},
    {76, 17, 7, L"Pernambuco"},
    {76, 18, 3, L"Piaui"},
    {76, 19, 6, L"Rio de Janeiro"},
    {76, 20, 2, L"Rio Grande do Norte"},
    {76, 21, 5, L"Rio Grande do Sul"},
    {76, 22, 1, L"Rondonia"},
    {76, 23, 4, L"Roraima"},
    {76, 24, 7, L"Santa Catarina"},
    {76, 25, 3, L"Sao Paulo"},
    {76, 26, 6, L"Sergipe"},
    {76, 27, 2, L"Tocantins"},
};

const tagMapProvince mMapProvincesCA[14] = {
    {124, 0, 0, L"All"},
    {124, 1, 1, L"Alberta"},
    {124, 2, 4, L"British Columbia"},
    {124, 3, 7, L"Manitoba"},
    {124, 4, 3, L"New Brunswick"},
    {124, 5, 6, L"Newfoundland and Labrador"},
    {124, 6, 2, L"Northwest Territories"},
    {124, 7, 5, L"Nova Scotia"},
    {124, 8, 1, L"Nunavut"},
    {124, 9, 4, L"Ontario"},
    {124, 10, 7, L"Prince Edward Island"},
    {124, 11, 3, L"Qubec"},
    {124, 12, 6, L"Saskatchewan"},
    {124, 13, 2, L"Yukon"},
};

// The colours here do not follow the step of 3 used in the other tables and stay within 1..5, so
// the colour of a new row cannot be worked out from its position.
const tagMapProvince mMapProvincesCN[33] = {
    {156, 0, 0, L"All"},        {156, 1, 4, L"Beijing"},   {156, 2, 3, L"Heilongjiang"},
    {156, 3, 5, L"Jilin"},      {156, 4, 1, L"Liaoning"},  {156, 5, 4, L"Neimenggu"},
    {156, 6, 3, L"Shanxin"},    {156, 7, 3, L"Tianjin"},   {156, 8, 5, L"Hebei"},
    {156, 9, 5, L"Shanxin"},    {156, 10, 2, L"Henan"},    {156, 11, 4, L"Shandong"},
    {156, 12, 4, L"Hubei"},     {156, 13, 2, L"Sichuan"},  {156, 14, 3, L"Guizhou"},
    {156, 15, 4, L"Yunnan"},    {156, 16, 5, L"Xizang"},   {156, 17, 1, L"Qinghai"},
    {156, 18, 2, L"Xinjiang"},  {156, 19, 3, L"Gansu"},    {156, 20, 2, L"Ningxia"},
    {156, 21, 5, L"Jiangxi"},   {156, 22, 3, L"Anhui"},    {156, 23, 2, L"Hunan"},
    {156, 24, 2, L"Fujian"},    {156, 25, 4, L"Zhejiang"}, {156, 26, 5, L"Jiangsu"},
    {156, 27, 2, L"Shanghai"},  {156, 28, 2, L"Hainan"},   {156, 29, 5, L"Guangxi"},
    {156, 30, 4, L"Guangdong"}, {156, 31, 3, L"Taiwan"},   {156, 32, 1, L"Chongqing"},
};

// The one table with gaps in its numbers: row 1 is province 11 and row 22 is province 94. Code
// that used a row as a province number would work for the other countries and fail here, which is
// why the two conversion functions exist.
const tagMapProvince mMapProvincesFR[23] = {
    {250, 0, 0, L"All"},
    {250, 11, 1, L"Ile-de-France"},
    {250, 21, 4, L"Champagne-Ardenne"},
    {250, 22, 7, L"Picardie"},
    {250, 23, 3, L"Haute-Normandie"},
    {250, 24, 6, L"Centre"},
    {250, 25, 2, L"Basse-Normandie"},
    {250, 26, 5, L"Bourgogne"},
    {250, 31, 1, L"Nord-Pas-de-Calais"},
    {250, 41, 4, L"Lorraine"},
    {250, 42, 7, L"Alsace"},
    {250, 43, 3, L"Franche-Comte"},
    {250, 52, 6, L"Pays de la Loire"},
    {250, 53, 2, L"Bretagne"},
    {250, 54, 5, L"Poitou-Charentes"},
    {250, 72, 1, L"Aquitaine"},
    {250, 73, 4, L"Midi-Pyrenees"},
    {250, 74, 7, L"Limousin"},
    {250, 82, 3, L"Rhone-Alpes"},
    {250, 83, 6, L"Auvergne"},
    {250, 91, 2, L"Languedoc-Roussillon"},
    {250, 93, 5, L"Provence-Alpes-Cote d'Azur"},
    {250, 94, 1, L"Corse"},
};

// Sachsen-Anhalt is 13 and Sachsen 14, so here too the number, not the alphabet, fixes the row.
const tagMapProvince mMapProvincesDE[17] = {
    {276, 0, 0, L"All"},
    {276, 1, 1, L"Baden-Wuerttemberg"},
    {276, 2, 4, L"Bayern"},
    {276, 3, 7, L"Berlin"},
    {276, 4, 3, L"Brandenburg"},
    {276, 5, 6, L"Bremen"},
    {276, 6, 2, L"Hamburg"},
    {276, 7, 5, L"Hessen"},
    {276, 8, 1, L"Mecklenburg-Vorpommern"},
    {276, 9, 4, L"Niedersachsen"},
    {276, 10, 7, L"Nordrhein-Westfalen"},
    {276, 11, 3, L"Rheinland-Pfalz"},
    {276, 12, 6, L"Saarland"},
    {276, 13, 2, L"Sachsen-Anhalt"},
    {276, 14, 5, L"Sachsen"},
    {276, 15, 1, L"Schleswig-Holstein"},
    {276, 16, 4, L"Thueringen"},
};

// The colour step can be checked on any row: for row 15, 3 * 14 = 42 leaves 0 when divided by 7,
// and adding 1 gives colour 1.
const tagMapProvince mMapProvincesIT[21] = {
    {380, 0, 0, L"All"},
    {380, 1, 1, L"Abruzzo"},
    {380, 2, 4, L"Apulia"},
    {380, 3, 7, L"Basilicata"},
    {380, 4, 3, L"Calabria"},
    {380, 5, 6, L"Campania"},
    {380, 6, 2, L"Emilia-Romagna"},
    {380, 7, 5, L"Fruili-Venezia Giulia"},
    {380, 8, 1, L"Lazio"},
    {380, 9, 4, L"Liguria"},
    {380, 10, 7, L"Lombardia"},
    {380, 11, 3, L"Marche"},
    {380, 12, 6, L"Molise"},
    {380, 13, 2, L"Piemonte"},
    {380, 14, 5, L"Sardegna"},
    {380, 15, 1, L"Sicily"},
    {380, 16, 4, L"Toscana"},
    {380, 17, 7, L"Trentino-Alto Adige"},
    {380, 18, 3, L"Umbria"},
    {380, 19, 6, L"Valle d'Aosta"},
    {380, 20, 2, L"Veneto"},
};

// Numbers follow the romanised names and are not the JIS prefecture codes: Hokkaido is 12 here and
// 01 there.
const tagMapProvince mMapProvincesJP[48] = {
    {392, 0, 0, L"All"},        {392, 1, 1, L"Aichi"},      {392, 2, 4, L"Akita"},
    {392, 3, 7, L"Aomori"},     {392, 4, 3, L"Chiba"},      {392, 5, 6, L"Ehime"},
    {392, 6, 2, L"Fukui"},      {392, 7, 5, L"Fukuoka"},    {392, 8, 1, L"Fukushima"},
    {392, 9, 4, L"Gifu"},       {392, 10, 7, L"Gunma"},     {392, 11, 3, L"Hiroshima"},
    {392, 12, 6, L"Hokkaido"},  {392, 13, 2, L"Hyogo"},     {392, 14, 5, L"Ibaraki"},
    {392, 15, 1, L"Ishikawa"},  {392, 16, 4, L"Iwate"},     {392, 17, 7, L"Kagawa"},
    {392, 18, 3, L"Kagoshima"}, {392, 19, 6, L"Kanagawa"},  {392, 20, 2, L"Kochi"},
    {392, 21, 5, L"Kumamoto"},  {392, 22, 1, L"Kyoto"},     {392, 23, 4, L"Mie"},
    {392, 24, 7, L"Miyagi"},    {392, 25, 3, L"Miyazaki"},  {392, 26, 6, L"Nagano"},
    {392, 27, 2, L"Naoasaki"},  {392, 28, 5, L"Nara"},      {392, 29, 1, L"Niigata"},
    {392, 30, 4, L"Oita"},      {392, 31, 7, L"Okayama"},   {392, 32, 3, L"Okinawa"},
    {392, 33, 6, L"Osaka"},     {392, 34, 2, L"Saga"},      {392, 35, 5, L"Saitama"},
    {392, 36, 1, L"Shiga"},     {392, 37, 4, L"Shimane"},   {392, 38, 7, L"Shizuoka"},
    {392, 39, 3, L"Tochigi"},   {392, 40, 6, L"Tokushima"}, {392, 41, 2, L"Tokyo"},
    {392, 42, 5, L"Tottori"},   {392, 43, 1, L"Toyama"},    {392, 44, 4, L"Wakayama"},
    {392, 45, 7, L"Yamagata"},  {392, 46, 3, L"Yamaguchi"}, {392, 47, 6, L"Yamanashi"},
};

// Ceuta y Melilla is a single row, so both places share number 7 and one fill colour.
const tagMapProvince mMapProvincesES[19] = {
    {724, 0, 0, L"All"},
    {724, 1, 1, L"Andalusia"},
    {724, 2, 4, L"Aragon"},
    {724, 3, 7, L"Cantabria"},
    {724, 4, 3, L"Castilla-La Mancha"},
    {724, 5, 6, L"Castilla y Leon"},
    {724, 6, 2, L"Catalan"},
    {724, 7, 5, L"Ceuta y Melilla"},
    {724, 8, 1, L"Comunidad de Madrid"},
    {724, 9, 4, L"Comunidad Foral de Navarra"},
    {724, 10, 7, L"Comunidad Valenciana"},
    {724, 11, 3, L"Extremadura"},
    {724, 12, 6, L"Galicia"},
    {724, 13, 2, L"Islas Baleares"},
    {724, 14, 5, L"Islas Canarias"},
    {724, 15, 1, L"La Rioja"},
    {724, 16, 4, L"Pais Vasco"},
    {724, 17, 7, L"Principado de Asturias"},
    {724, 18, 3, L"Region de Murcia"},
};

// Four provinces take colours 1, 4, 7 and 3, so no two of them look alike.
const tagMapProvince mMapProvincesGB[5] = {
    {826, 0, 0, L"All"},      {826, 1, 1, L"England"}, {826, 2, 4, L"Northern Ireland"},
    {826, 3, 7, L"Scotland"}, {826, 4, 3, L"Wales"},
};

// The District of Columbia counts as number 9, which gives 51 entries after row 0. These are not
// FIPS state codes: California is 5 here and 06 there.
const tagMapProvince mMapProvincesUS[52] = {
    {840, 0, 0, L"All"},
    {840, 1, 1, L"Alabama"},
    {840, 2, 4, L"Alaska"},
    {840, 3, 7, L"Arizona"},
    {840, 4, 3, L"Arkansas"},
    {840, 5, 6, L"California"},
    {840, 6, 2, L"Colorado"},
    {840, 7, 5, L"Connecticut"},
    {840, 8, 1, L"Delaware"},
    {840, 9, 4, L"District of Columbia"},
    {840, 10, 7, L"Florida"},
    {840, 11, 3, L"Georgia"},
    {840, 12, 6, L"Hawaii"},
    {840, 13, 2, L"Idaho"},
    {840, 14, 5, L"Illinois"},
    {840, 15, 1, L"Indiana"},
    {840, 16, 4, L"Iowa"},
    {840, 17, 7, L"Kansas"},
    {840, 18, 3, L"Kentucky"},
    {840, 19, 6, L"Louisiana"},
    {840, 20, 2, L"Maine"},
    {840, 21, 5, L"Maryland"},
    {840, 22, 1, L"Massachusetts"},
    {840, 23, 4, L"Michigan"},
    {840, 24, 7, L"Minnesota"},
    {840, 25, 3, L"Mississippi"},
    {840, 26, 6, L"Missouri"},
    {840, 27, 2, L"Montana"},
    {840, 28, 5, L"Nebraska"},
    {840, 29, 1, L"Nevada"},
    {840, 30, 4, L"New Hampshire"},
    {840, 31, 7, L"New Jersey"},
    {840, 32, 3, L"New Mexico"},
    {840, 33, 6, L"New York"},
    {840, 34, 2, L"North Carolina"},
    {840, 35, 5, L"North Dakota"},
    {840, 36, 1, L"Ohio"},
    {840, 37, 4, L"Oklahoma"},
    {840, 38, 7, L"Oregon"},
    {840, 39, 3, L"Pennsylvania"},
    {840, 40, 6, L"Rhode Island"},
    {840, 41, 2, L"South Carolina"},
    {840, 42, 5, L"South Dakota"},
    {840, 43, 1, L"Tennessee"},
    {840, 44, 4, L"Texas"},
    {840, 45, 7, L"Utah"},
    {840, 46, 3, L"Vermont"},
    {840, 47, 6, L"Virginia"},
    {840, 48, 2, L"Washington"},
    {840, 49, 5, L"West Virginia"},
    {840, 50, 1, L"Wisconsin"},
    {840, 51, 4, L"Wyoming"},
};
// Stores the row count, then yields the table through the comma operator. It has to be a macro: a
// function would receive a pointer, and sizeof would then measure the pointer instead of the
// array. It relies on a variable named count in the calling scope.
#define TABLE(t) (*count = int(sizeof(t) / sizeof(t[0])), t)

// The returned table has static storage, so callers keep the pointer freely and must not free it.
// A null count is redirected to a local, which lets each case store through it without a test. A
// new country needs its array, its extern declaration and a case here.
const tagMapProvince* get_province_table(int country, int* count) {
    int unused = 0;
    if (!count) count = &unused;
    switch (country) {
        case 36: return TABLE(mMapProvincesAU);
        case 76: return TABLE(mMapProvincesBR);
        case 124: return TABLE(mMapProvincesCA);
        case 156: return TABLE(mMapProvincesCN);
        case 250: return TABLE(mMapProvincesFR);
        case 276: return TABLE(mMapProvincesDE);
        case 380: return TABLE(mMapProvincesIT);
        case 392: return TABLE(mMapProvincesJP);
        case 724: return TABLE(mMapProvincesES);
        case 826: return TABLE(mMapProvincesGB);
        case 840: return TABLE(mMapProvincesUS);
        default: *count = 0; return nullptr;
    }
}

#undef TABLE

// Scans for the first match, so each number should occur once in a table. For France, 11 gives row
// 1, while 1 gives -1 because no region has that number. A country without a table has count 0, so
// the null pointer is never read.
int find_province_row(int country, int province) {
    int count = 0;
    const tagMapProvince* table = get_province_table(country, &count);
    for (int row = 0; row < count; ++row)
        if (table[row].province == province) return row;
    return -1;
}

// Inverse of find_province_row: French row 22 gives 94. The range test also covers a missing
// table, as every row is >= 0 and thus not below a count of 0. No table holds a negative number,
// so -1 is unambiguous.
int province_number_of_row(int country, int row) {
    int count = 0;
    const tagMapProvince* table = get_province_table(country, &count);
    if (row < 0 || row >= count) return -1;
    return table[row].province;
}

// Gives a colour for any input, including a country without a table or a number the table does not
// list.
unsigned map_province_color(int country, int region) {
    int count = 0;
    const tagMapProvince* table = get_province_table(country, &count);
    int row = find_province_row(country, region);
    // Fallback index, kept in 0..6 so that it stays within the seven colours; a negative region
    // takes 0, as % would give a negative index.
    int index = region >= 0 ? region % 7 : 0;
    // Table colours count from 1 and the palette from 0: French region 94 has colour 1 and uses
    // entry 0, where the fallback would give 94 % 7 = 3. Row 0 has colour 0, which would become
    // -1, so it keeps the fallback.
    if (row >= 0 && table[row].color_index > 0) index = table[row].color_index - 1;
    unsigned colour = MCOLOR_SHADE_PROVINCE_MAP[index];
    // Provinces are filled opaque; region 0, the whole country, only shapes the mask.
    if (region != 0) colour |= 0xFF000000u;
    return colour;
}
