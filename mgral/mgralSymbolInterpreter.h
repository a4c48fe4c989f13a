#ifndef MGRAL_MGRALSYMBOLINTERPRETER_H
#define MGRAL_MGRALSYMBOLINTERPRETER_H

#include <vector>

#include "mgral/tag_mline.h"

// Turns a stroke program (see mgral_symbol_data.h) into polylines centred on
// the origin, and records them into a list of the toolkit.
class mgralSymbolInterpreter {
  public:
    mgralSymbolInterpreter() = default;
    virtual ~mgralSymbolInterpreter() = default;

    void interpret(const int (*program)[3], int count);  // replaces the held polylines
    void translate();                                    // bounding box centred on (0, 0)
    void translate(float dx, float dy);
    virtual unsigned int getBatchList() = 0;  // list id of the held polylines, 0 on failure

    const std::vector<tag_mline>& lines() const { return m_lines; }

  protected:
    std::vector<tag_mline> m_lines;
};

#endif
