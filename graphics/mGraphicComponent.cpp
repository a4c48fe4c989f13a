/*
 * Defines the view state that all drawables share and the fallback behaviour of the base class.
 * The statics start as a flat, unscaled, unshifted view; the conversion and drawing helpers read
 * them at call time, so a new scale, offset or dimension counts from the next call without
 * touching an object. Objects begin with id 0 and draw a number from the shared counter only
 * through take_new_id.
 */
#include "graphics/mGraphicComponent.h"

#include <cstdio>

// Starts at 1 because 0 stands for an object without an id and is also what Remove returns when
// nothing was removed.
std::uint64_t mGraphicComponent::current_id = 1;
GRAPHICS_DIMENSION mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
tagGraphicsTheme mGraphicComponent::theme = GRAPHICS_THEME_OPERATION;
unsigned int mGraphicComponent::highlight_color = 0xffffffff;
float mGraphicComponent::scale = 1.0f;
float mGraphicComponent::offsetx = 0.0f;
float mGraphicComponent::offsety = 0.0f;
float mGraphicComponent::offsetz = 0.0f;
float mGraphicComponent::quaterion[4] = {0.0f, 0.0f, 0.0f, 0.0f};
float mGraphicComponent::sphere_radius = 6371110.0f;
bool mGraphicComponent::apply_dynamic_content = true;
bool mGraphicComponent::update_content = true;
bool mGraphicComponent::use_chinese_charset = false;
unsigned int mGraphicComponent::hit_test_obj = 0;

mGraphicComponent::mGraphicComponent() : id(0), highlight_status(false), layout(nullptr) {}

// Both objects answer to one id afterwards, so a copy that must be told apart needs take_new_id;
// the layout pointer is shared.
mGraphicComponent::mGraphicComponent(const mGraphicComponent& other)
    : id(other.id), highlight_status(false), layout(other.layout) {}

mGraphicComponent& mGraphicComponent::operator=(const mGraphicComponent& other) {
    id = other.id;
    layout = other.layout;
    return *this;
}

mGraphicComponent::~mGraphicComponent() {}

void mGraphicComponent::take_new_id() { id = current_id++; }

mGraphicComponent* mGraphicComponent::Clone() const { return nullptr; }
void mGraphicComponent::DrawAlwaysOn() {}
void mGraphicComponent::MeasureLabels() {}
void mGraphicComponent::OnDimensionChanged() {}
void mGraphicComponent::GenBatchList() {}
void mGraphicComponent::Add(mGraphicComponent*) {}
void mGraphicComponent::Add(std::uint64_t, mGraphicComponent*) {}
void mGraphicComponent::Remove(mGraphicComponent*) {}
std::uint64_t mGraphicComponent::Remove(std::uint64_t) { return 0; }
unsigned int mGraphicComponent::color() const { return 0; }
std::string mGraphicComponent::name() const { return "none"; }
std::string mGraphicComponent::filename() const { return std::string(); }
void mGraphicComponent::SetLayout(layoutManager* l) { layout = l; }

// Not pure virtual, so a class that is never picked still compiles; a call that lands here is
// reported on stderr and counts as a miss.
bool mGraphicComponent::PointOnObject(float, float, float) const {
    std::fprintf(stderr, "Error: do not call me (mGraphicComponent::PointOnObject).\n");
    return false;
}

void mGraphicComponent::OffsetPosition(float, float, float) {
    std::fprintf(stderr, "Error: do not call me (mGraphicComponent::OffsetPosition).\n");
}

void mGraphicComponent::set_highlight_status(bool on) { highlight_status = on; }
unsigned int mGraphicComponent::getHitTestObject() const { return hit_test_obj; }
