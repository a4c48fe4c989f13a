#ifndef MGRAL_MGRAL_RESOURCE_H
#define MGRAL_MGRAL_RESOURCE_H

// Prebuilt symbol lists of a toolkit; the toolkit owns one and deletes it
// through this virtual destructor.
class mgral_resource {
  public:
    virtual ~mgral_resource() {}
};

#endif
