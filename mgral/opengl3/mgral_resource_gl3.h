#ifndef MGRAL_OPENGL3_MGRAL_RESOURCE_GL3_H
#define MGRAL_OPENGL3_MGRAL_RESOURCE_GL3_H

#include "mgral/mgral_resource.h"

class glBatchListBuilder;

// The symbol lists as batch lists of the OpenGL 3 toolkit; wind barbs,
// cloud-amount discs and stock shapes are built from geometry, the rest from
// the stroke programs. Everything is built by the constructor.
class mgral_resource_gl3 : public mgral_resource {
  public:
    explicit mgral_resource_gl3(glBatchListBuilder* builder);
    ~mgral_resource_gl3() override;  // deletes every list it made

    void release_resource() override;
    void create_symbol_list() override;
    unsigned int create_one_wind_list(int pennants, int barbs, int half_barbs) override;
    unsigned int create_one_cloud_amount_list(int amount) override;

  private:
    mgral_resource_gl3(const mgral_resource_gl3&) = delete;
    mgral_resource_gl3& operator=(const mgral_resource_gl3&) = delete;
    void deleteRange(unsigned int first, int count);

    glBatchListBuilder* m_builder;  // not owned
};

#endif
