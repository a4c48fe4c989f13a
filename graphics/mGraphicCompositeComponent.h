#ifndef GRAPHICS_MGRAPHICCOMPOSITECOMPONENT_H
#define GRAPHICS_MGRAPHICCOMPOSITECOMPONENT_H

#include <vector>

#include "graphics/mGraphicComponent.h"

// A component that owns an ordered list of children (the drawing order) and
// forwards drawing, projection changes, hits, moves and highlights to them.
class mGraphicCompositeComponent : public mGraphicComponent {
  public:
    mGraphicCompositeComponent();
    mGraphicCompositeComponent(const mGraphicCompositeComponent& other);  // clones the children
    mGraphicCompositeComponent& operator=(const mGraphicCompositeComponent& other);
    ~mGraphicCompositeComponent() override;  // deletes the children in order

    mGraphicComponent* Clone() const override;
    void Draw() override;
    void DrawAlwaysOn() override;
    void MeasureLabels() override;
    void OnProjChange() override;
    void GenBatchList() override;
    void Add(mGraphicComponent* child) override;  // takes ownership
    void Add(std::uint64_t id,
             mGraphicComponent* child) override;      // into the direct child of that id
    void Remove(mGraphicComponent* child) override;   // a direct child
    std::uint64_t Remove(std::uint64_t id) override;  // first match at any depth
    std::string name() const override;                // "composite"
    bool PointOnObject(float x, float y, float tolerance) const override;
    void OffsetPosition(float dx, float dy, float dz) override;
    void set_highlight_status(bool on) override;  // the children only

    std::vector<mGraphicComponent*> children;  // owned

  private:
    void append_clones_of(const mGraphicCompositeComponent& other);
    void delete_children();
};

#endif
