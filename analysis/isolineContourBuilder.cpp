/*
 * Collects contour lines and shaded lines into one layer that the builder owns. A line is opened
 * with newLine or newShadedLine, filled point by point and then moved into the layer by addLine or
 * addShadedLine; the two kinds have separate pending objects and may be interleaved. Calls made
 * without an open line are ignored.
 */
#include "analysis/isolineContourBuilder.h"

#include <cstring>
#include <utility>

isolineContourBuilder::isolineContourBuilder()
    : result_(nullptr), line_(nullptr), shade_(nullptr) {}

isolineContourBuilder::~isolineContourBuilder() {
    delete line_;
    delete shade_;
    delete result_;
}

void isolineContourBuilder::newLine(double value, bool closed) {
    if (!result_) result_ = new tag_isoline_layer;
    // A pending line that was not passed to addLine is discarded here.
    delete line_;
    line_ = new tag_isoline;
    line_->value = value;
    line_->closed = closed;
}

void isolineContourBuilder::addPoint(double x, double y, bool end_flag) {
    if (!line_) return;
    tag_isoline_node node;
    node.x = x;
    node.y = y;
    node.end_flag = end_flag;
    line_->nodes.push_back(node);
    line_->node_count = line_->nodes.size();
}

void isolineContourBuilder::addLabel(const char* text, double x, double y, double angle) {
    if (!line_) return;
    tag_isoline_label label;
    label.x = x;
    label.y = y;
    label.angle = angle;
    // strncpy writes no terminator when the text fills the space, so the last byte is set
    // separately; longer text is cut and null becomes an empty label.
    strncpy(label.text, text ? text : "", sizeof label.text - 1);
    label.text[sizeof label.text - 1] = '\0';
    line_->labels.push_back(label);
    line_->label_count = line_->labels.size();
}

void isolineContourBuilder::addLine() {
    if (!line_ || !result_) return;
    result_->isolines.push_back(std::move(*line_));
    // A moved-from vector has an unspecified state, so clearing makes the pending line reliably
    // empty.
    line_->nodes.clear();
    line_->labels.clear();
    result_->isoline_count = result_->isolines.size();
}

void isolineContourBuilder::newShadedLine(double value, int level_index, int kind) {
    if (!result_) result_ = new tag_isoline_layer;
    delete shade_;
    shade_ = new tag_shade_isoline;
    shade_->value = value;
    shade_->level_index = level_index;
    shade_->kind = kind;
}

void isolineContourBuilder::addShadedPoint(double x, double y, bool end_flag) {
    if (!shade_) return;
    tag_isoline_node node;
    node.x = x;
    node.y = y;
    node.end_flag = end_flag;
    shade_->nodes.push_back(node);
    shade_->node_count = shade_->nodes.size();
}

void isolineContourBuilder::addShadedLine() {
    if (!shade_ || !result_) return;
    result_->shades.push_back(std::move(*shade_));
    shade_->nodes.clear();
    result_->shade_count = result_->shades.size();
}

// The builder keeps ownership: the pointer is null before the first line is opened and dangles
// after releaseContour or destruction.
tag_isoline_layer* isolineContourBuilder::getContour() { return result_; }

void isolineContourBuilder::releaseContour() {
    delete result_;
    // Resetting to null lets the next newLine or newShadedLine start a fresh layer and prevents a
    // second delete in the destructor.
    result_ = nullptr;
}
