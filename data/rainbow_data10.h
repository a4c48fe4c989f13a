#pragma once
// The ensemble form of the rainbow type-1 record: the same header and variables, and the grids
// of every member in one block, member after member, each laid out as in rainbow_data1.
#include <vector>

#include "data/micaps_data4.h"
#include "data/rainbow_data1.h"

class rainbow_data10 : public rainbow_data1 {
  public:
    int64_t member_count = 0;
    std::vector<int> members;  // member ids

    // One grid per member (values copied) of an element at a level and a time offset (hours),
    // with the member ids: the number of grids, or -1 when the record holds no such field.
    int getAllMembers(int element_id, int level_type, double level, int time_offset,
                      std::vector<micaps_data4>& grids, std::vector<int>& ids) const;
};
