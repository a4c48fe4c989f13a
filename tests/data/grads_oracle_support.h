#pragma once
// Runs the GrADS program in batch mode as the peer of our GrADS reader and export.
#include <string>
#include <vector>

// True when a grads binary can be run.
bool grads_available();
// Runs the script commands (one GrADS command a line, without quotes) after opening ctl,
// and returns the value printed by each "d <expr>" line ("VAL" lines of the script output).
std::vector<double> grads_values(const std::string& ctl, const std::vector<std::string>& commands);
