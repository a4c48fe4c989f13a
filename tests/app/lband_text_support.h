#pragma once
// An L-band second-sample file of two soundings of station 54511 (1000.2 and 850 hPa).
#include <string>

std::string lband_text();
