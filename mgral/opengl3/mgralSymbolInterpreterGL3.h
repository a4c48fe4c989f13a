#ifndef MGRAL_OPENGL3_MGRALSYMBOLINTERPRETERGL3_H
#define MGRAL_OPENGL3_MGRALSYMBOLINTERPRETERGL3_H

#include "mgral/mgralSymbolInterpreter.h"

class glBatchListBuilder;

// Records the interpreted polylines into a new batch list: one line strip
// (a line loop when closed) per polyline.
class mgralSymbolInterpreterGL3 : public mgralSymbolInterpreter {
  public:
    explicit mgralSymbolInterpreterGL3(glBatchListBuilder* builder) : m_builder(builder) {}
    unsigned int getBatchList() override;

  private:
    glBatchListBuilder* m_builder;  // not owned
};

#endif
