#pragma once
// One gridded model dataset, whatever format it came from: elements (a quantity on one kind
// of level), each with its times in ascending order, each time with its levels in ascending
// order and one grid per level. A grid is addressed by a packed common index of element id,
// level type, time index and level index. Copies share the grids' value blocks.
// Grids, times and elements never move once added, so pointers returned by the lookups stay
// valid while the model grows.
#include "data/micaps_data4.h"
#include "data/stable_list.h"

struct tagUniversalModelTemporalData {
    int level_count = 0;
    std::vector<int> levels;  // ascending
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    stable_list<micaps_data4> grids;  // one per level, in the order of the levels
};

struct tagUniversalModelElement {
    int id = 0;
    char name[32] = {0};
    char long_name[128] = {0};
    int dimension = 2;  // 2, 3 with a second level, 4 with a second time
    int derived = 0;    // 1: a placeholder whose grids are computed when first shown
    int level_type = 0;
    char level_type_name[128] = {0};
    char level_unit[32] = {0};
    int integer = 1;
    char unit[32] = {0};
    int time_count = 0;
    int base_year = 0, base_month = 0, base_day = 0, base_hour = 0, base_minute = 0;
    int time_interval = 0;  // minutes between consecutive times
    stable_list<tagUniversalModelTemporalData> times;
};

class UniversalModel {
  public:
    char title[128] = {0};
    char path[260] = {0};
    int source = 0;  // layer type code of the format: 105, 106, 107, 108, 109, 201
    stable_list<tagUniversalModelElement> elements;
    int variable_layout = 0;
    int element_bits = 9, level_type_bits = 8, time_bits = 7, level_bits = 7;

    void AddGridField(int id, const char* name, const char* long_name, int level, int level_type,
                      const char* level_type_name, const char* level_unit, int integer,
                      const char* unit, int year, int month, int day, int hour, int minute,
                      int second, const micaps_data4& grid);
    // Adds a placeholder element for each derivable quantity whose sources are present.
    void AddDerivedGridField();

    // 0 when a layout tells every grid apart; 1 (with a message) when none does.
    int FindCommonIndexBitCounts();
    int MakeCommonIndex(int id, int level_type, int time_index, int level_index) const;
    void InterpretCommonIndex(int index, int& id, int& level_type, int& time_index,
                              int& level_index) const;
    void InterpretCommonIndex(int index, int& id, int& level_type, int& year, int& month, int& day,
                              int& hour, int& minute, int& second, int& level) const;

    tagUniversalModelElement* FindModelElement(int index);
    tagUniversalModelElement* FindModelElement(int id, int level_type);
    const tagUniversalModelElement* FindModelElement(int id, int level_type) const;
    micaps_data4* FindGridField(int index);
    micaps_data4* FindGridField(int id, int level_type, int time_index, int level_index);
    micaps_data4* FindGridField(int id, int level_type, int year, int month, int day, int hour,
                                int minute, int second, int level);

    std::vector<int> FindElementsOfInterested() const;
    void RemoveSurfaceElements();
    void clear();

    int FindPreviousTimeIndex(int id, int level_type, int time_index, int level_index) const;
    int FindNextTimeIndex(int id, int level_type, int time_index, int level_index) const;
    int FindTimeIndexAtRelativePosition(int id, int level_type, int time_index, int level_index,
                                        int n) const;
    int FindTimeIndexAtRelativeInterval(int id, int level_type, int time_index, int level_index,
                                        int hours) const;
    int FindPreviousLevelIndex(int id, int level_type, int time_index, int level_index) const;
    int FindNextLevelIndex(int id, int level_type, int time_index, int level_index) const;
    int FindLevelIndexAtRelativePosition(int id, int level_type, int time_index, int level_index,
                                         int n) const;
    int FindPreviousLevel(int id, int level_type, int year, int month, int day, int hour,
                          int minute, int second, int level) const;
    int FindNextLevel(int id, int level_type, int year, int month, int day, int hour, int minute,
                      int second, int level) const;
    int FindLevelAtRelativePosition(int id, int level_type, int year, int month, int day, int hour,
                                    int minute, int second, int level, int n) const;

    // Walks every grid: element by element, time by time, level by level.
    class const_iterator {
      public:
        const_iterator() = default;  // the end
        explicit const_iterator(const UniversalModel& model);
        const micaps_data4& operator*() const { return *grid_; }
        const micaps_data4* operator->() const { return grid_; }
        const_iterator& operator++();
        const_iterator operator++(int);
        bool operator==(const const_iterator& other) const;
        bool operator!=(const const_iterator& other) const { return !(*this == other); }
        int element_index() const { return element_; }
        int time_index() const { return time_; }
        int level_index() const { return level_; }

      private:
        void settle();
        const UniversalModel* model_ = nullptr;
        int element_ = 0, time_ = 0, level_ = 0;
        const micaps_data4* grid_ = nullptr;
        bool end_ = true;
    };
    const_iterator begin() const { return const_iterator(*this); }
    const_iterator end() const { return const_iterator(); }

  private:
    const tagUniversalModelTemporalData* find_time(int id, int level_type, int time_index,
                                                   int level_index) const;
    const tagUniversalModelTemporalData* find_time(int id, int level_type, int year, int month,
                                                   int day, int hour, int minute, int second) const;
};
