/*
 * Groups drawable components so that a caller can treat them as one, passing each call on to the
 * children in list order. The list holds raw pointers that the group owns: copying clones them,
 * while removal, assignment and destruction delete them. Null pointers are kept out on insertion,
 * which is why the forwarding loops call the children unchecked. Lookup by id differs between the
 * two operations: adding looks at direct children alone, while removal also descends through each
 * child's own Remove.
 */
#include "graphics/mGraphicCompositeComponent.h"

#include <algorithm>

mGraphicCompositeComponent::mGraphicCompositeComponent() {}

// Only the base part is copied in the initializer list; children starts empty, so the two objects
// never share a pointer that both would delete.
mGraphicCompositeComponent::mGraphicCompositeComponent(const mGraphicCompositeComponent& other)
    : mGraphicComponent(other) {
    append_clones_of(other);
}

mGraphicCompositeComponent& mGraphicCompositeComponent::operator=(
    const mGraphicCompositeComponent& other) {
    // Without this test, self-assignment would delete the children before they could be cloned.
    if (this == &other) return *this;
    mGraphicComponent::operator=(other);
    delete_children();
    append_clones_of(other);
    return *this;
}

mGraphicCompositeComponent::~mGraphicCompositeComponent() { delete_children(); }

// A child that cannot be cloned is left out: a null entry would be drawn later.
void mGraphicCompositeComponent::append_clones_of(const mGraphicCompositeComponent& other) {
    for (const mGraphicComponent* child : other.children) {
        mGraphicComponent* copy = child ? child->Clone() : nullptr;
        if (copy) children.push_back(copy);
    }
}

void mGraphicCompositeComponent::delete_children() {
    for (mGraphicComponent* child : children) delete child;
    // Assignment goes on using the list after this call, so the deleted pointers must not stay in
    // it.
    children.clear();
}

mGraphicComponent* mGraphicCompositeComponent::Clone() const {
    return new mGraphicCompositeComponent(*this);
}

void mGraphicCompositeComponent::Draw() {
    for (mGraphicComponent* child : children) child->Draw();
}

void mGraphicCompositeComponent::DrawAlwaysOn() {
    for (mGraphicComponent* child : children) child->DrawAlwaysOn();
}

void mGraphicCompositeComponent::MeasureLabels() {
    for (mGraphicComponent* child : children) child->MeasureLabels();
}

void mGraphicCompositeComponent::OnProjChange() {
    for (mGraphicComponent* child : children) child->OnProjChange();
}

void mGraphicCompositeComponent::GenBatchList() {
    for (mGraphicComponent* child : children) child->GenBatchList();
}

void mGraphicCompositeComponent::Add(mGraphicComponent* child) {
    if (child) children.push_back(child);
}

// The first direct child with this id receives the new component through its own Add, so what
// happens next depends on that child's type. When no id matches, this list is unchanged and the
// component is not deleted.
void mGraphicCompositeComponent::Add(std::uint64_t target, mGraphicComponent* child) {
    for (mGraphicComponent* c : children) {
        if (c->id == target) {
            c->Add(child);
            return;
        }
    }
}

void mGraphicCompositeComponent::Remove(mGraphicComponent* child) {
    auto it = std::find(children.begin(), children.end(), child);
    // A pointer that is not a direct child is left alone and not deleted.
    if (it == children.end()) return;
    children.erase(it);
    delete child;
}

// Searches depth first: a child's own id is compared before its descendants, and these before the
// next sibling. One component at most is removed, and 0 reports that none was found.
std::uint64_t mGraphicCompositeComponent::Remove(std::uint64_t target) {
    for (auto it = children.begin(); it != children.end(); ++it) {
        mGraphicComponent* c = *it;
        if (c->id == target) {
            // The pointer was saved in c because erase invalidates the iterator; the loop is left
            // at once for the same reason.
            children.erase(it);
            delete c;
            return target;
        }
        // The child deletes the match from its own list, so nothing is erased here.
        if (c->Remove(target) == target) return target;
    }
    return 0;
}

std::string mGraphicCompositeComponent::name() const { return "composite"; }

// The first child hit ends the search, and an empty group is never hit.
bool mGraphicCompositeComponent::PointOnObject(float x, float y, float tolerance) const {
    for (const mGraphicComponent* child : children)
        if (child->PointOnObject(x, y, tolerance)) return true;
    return false;
}

void mGraphicCompositeComponent::OffsetPosition(float dx, float dy, float dz) {
    for (mGraphicComponent* child : children) child->OffsetPosition(dx, dy, dz);
}

void mGraphicCompositeComponent::set_highlight_status(bool on) {
    for (mGraphicComponent* child : children) child->set_highlight_status(on);
}
