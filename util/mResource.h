#ifndef TALVIX_UTIL_MRESOURCE_H
#define TALVIX_UTIL_MRESOURCE_H

#include <string>
#include <vector>

// The files that ship with the program live in its resource directory:
// each directory named in the environment variable TALVIX_RESOURCES
// (colon-separated) is searched first, then <program dir>/../share/talvix.
// The current directory is never searched.

// True when a resource directory exists; remembers the program's directory.
bool initializeBundleLoading();
// Absolute path of a resource file or folder (optionally inside a
// sub-directory) written into path (260 bytes) and returned; null on a miss,
// with the bare name in path and one message line on stderr.
const char* absoluteBundleResourcePath(const char* name, const char* subdirectory, char* path);
// The resource directories in search order (existing ones only).
std::vector<std::string> mResourceDirectories();

#endif
