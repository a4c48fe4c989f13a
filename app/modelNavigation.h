#pragma once
// Time and level steps of the selected layers. A selected layer is replaced by the layer of
// its neighbouring file: in time by the "AnimationInterval" preference (0: the next or
// previous file of its directory, wrapping at the ends; else the file that many hours away
// by the time in its name), in level by the same name in the neighbouring level directory.
// A model layer that is not selected itself moves its selected sub-layers inside its dataset.
#include <functional>
#include <string>

// The animation passes animating: a chart with unsaved edits is then skipped without asking.
// False when nothing is selected to step.
bool navigate_in_time(bool forward, bool animating = false);
// The name of the first layer or sub-layer the step put in place of another; empty when none moved.
std::string navigate_in_level(bool up);

// Asked before a chart with unsaved edits is replaced (its edits and autosave file go with it);
// true lets the step go on. By default a Yes/No box; tests put their answer here.
std::function<bool(const std::string& chart_name)>& unsaved_chart_consent();
