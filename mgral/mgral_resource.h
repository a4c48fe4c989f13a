#ifndef MGRAL_MGRAL_RESOURCE_H
#define MGRAL_MGRAL_RESOURCE_H

class mgralSymbolInterpreter;

// The prebuilt symbol lists of a toolkit: wind barbs by speed, cloud
// amounts, cloud forms, the weather tables, stock shapes and the named chart
// symbols, all built once at start-up. The toolkit owns one and deletes it
// through the virtual destructor. A slot without a list holds noList, which
// no list ever has, so drawing it draws nothing.
class mgral_resource {
  public:
    static constexpr unsigned int noList = 0xFFFFFFFFu;

    enum {
        kWindSpeeds = 80,
        kCloudAmounts = 11,
        kCloudForms = 27,
        kWeatherTables = 116,
        kStockLists = 9,  // station dot, shapes 0..7
        kSpecialLists = 40,
        kListCount = kWindSpeeds + kCloudAmounts + kCloudForms + kWeatherTables + kStockLists +
                     kSpecialLists + 1,  // + shape 8, the tropical-cyclone mark
    };
    // Slot offsets, in storage order.
    enum {
        kWindSpeedSlot = 0,
        kCloudAmountSlot = kWindSpeedSlot + kWindSpeeds,
        kCloudFormSlot = kCloudAmountSlot + kCloudAmounts,
        kWeatherTableSlot = kCloudFormSlot + kCloudForms,
        kStockSlot = kWeatherTableSlot + kWeatherTables,
        kSpecialSlot = kStockSlot + kStockLists,
        kCycloneSlot = kSpecialSlot + kSpecialLists,
    };
    // Special lists, in storage order.
    enum {
        kWindCalm,
        kFixedWind4,
        kFixedWind8,
        kFixedWind10,
        kFixedWind12,
        kFixedWind16,
        kFixedWind20,
        kFixedWind24,
        kFixedWind26,
        kFixedWind32,
        kFixedWind36,
        kRainLight,
        kRainModerate,
        kRainHeavy,
        kRainStorm,
        kRainDownpour,
        kRainExtraDownpour,
        kRainShower,
        kRainFreezeLight,
        kRainFreeze,
        kRainSnow,
        kSnowLight,
        kSnowModerate,
        kSnowHeavy,
        kSnowBlizzard,
        kSnowShower,
        kDust,
        kSand,
        kSandStorm,
        kSandStormLight,
        kClear,
        kCloudy,
        kOvercast,
        kFogLight,
        kFog,
        kThunderstorm,
        kHail,
        kFrost,
        kCyclostropic,
        kTyphoon,
    };

    mgral_resource();
    virtual ~mgral_resource();  // deletes the interpreter

    virtual void release_resource() = 0;
    virtual void create_symbol_list() = 0;  // station dot and shapes 0..8
    virtual unsigned int create_one_wind_list(int pennants, int barbs, int half_barbs) = 0;
    virtual unsigned int create_one_cloud_amount_list(int amount) = 0;

    void init_resource();  // builds every list, in the order that keeps each family consecutive
    void zero_resource();  // forgets every list (deletes none)
    void create_wind_list();
    void create_weather_symbol_list();
    void create_cloud_amount_list();
    void create_cloud_form_list();

    // List ids, noList for a slot outside its family.
    unsigned int list(int slot) const;               // 0..kListCount-1
    unsigned int windSpeedList(int speed) const;     // m/s, 0..79
    unsigned int cloudAmountList(int amount) const;  // 0..10
    unsigned int cloudFormList(int k) const;         // MCL1..MCH9 as 0..26
    unsigned int weatherTableList(int k) const;      // MW2..MN10 as 0..115
    unsigned int stationDotList() const;
    unsigned int shapeList(int code) const;  // shapes 0..8
    unsigned int specialList(int k) const;   // kWindCalm..kTyphoon

  protected:
    unsigned int ranged(int first, int count, int k) const;
    void store(int slot, unsigned int id) { m_lists[slot] = id ? id : noList; }
    void recordStroke(int slot, const int (*program)[3], int count);

    unsigned int m_lists[kListCount];
    mgralSymbolInterpreter* m_interpreter;  // owned
};

#endif
