#include "dialogs/formFit.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace {

bool holds_text(const QWidget* w) {
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w);
}

// The widgets laid directly in a box without a layout, left to right.
std::vector<QWidget*> placed_children(QWidget* box) {
    std::vector<QWidget*> out;
    if (box->layout()) return out;
    for (QObject* o : box->children())
        if (QWidget* w = qobject_cast<QWidget*>(o))
            if (!w->isWindow()) out.push_back(w);
    std::sort(out.begin(), out.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    return out;
}

bool same_row(const QWidget* a, const QWidget* b) {
    return a->y() < b->y() + b->height() && b->y() < a->y() + a->height();
}

// Fits the box's children (their own children first); true when something moved.
bool fit_box(QWidget* box) {
    std::vector<QWidget*> children = placed_children(box);
    bool changed = false;
    for (QWidget* w : children)
        if (fit_box(w)) changed = true;
    for (QWidget* w : children) {
        if (!holds_text(w)) continue;
        const int need = w->sizeHint().width();
        const int grow = need - w->width();
        if (grow <= 0) continue;
        const int right = w->x() + w->width();
        for (QWidget* other : children)
            if (other != w && other->x() >= right - 2 && same_row(other, w))
                other->move(other->x() + grow, other->y());
        w->resize(need, w->height());
        changed = true;
    }
    // The box grows to hold what now reaches past its edge.
    int reach = 0;
    for (QWidget* w : children) reach = std::max(reach, w->x() + w->width());
    if (reach + 6 > box->width() && !children.empty()) {
        if (box->maximumWidth() < reach + 6) box->setMaximumWidth(reach + 6);
        box->resize(reach + 6, box->height());
        changed = true;
    }
    return changed;
}

}  // namespace

void fit_form_to_texts(QWidget* form) {
    if (!form) return;
    // Grown boxes may push their own neighbours: a few passes settle it.
    for (int pass = 0; pass < 4 && fit_box(form); ++pass) {
    }
    if (form->isWindow()) form->setMinimumSize(form->size());
}
