#pragma once
// The texts the window shows when a file opens or is refused.
#include <string>

// Why a path cannot be a data file at all (missing, a folder, empty, unreadable);
// empty when it is a readable file with content.
std::string unopenable_reason(const char* path);

// The description read from a file's header may be GBK or UTF-8: as UTF-8, or empty when
// it is neither.
std::string description_as_utf8(const char* text);
