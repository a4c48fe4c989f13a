#ifndef TALVIX_UTIL_MFILEHELPERS_H
#define TALVIX_UTIL_MFILEHELPERS_H

#include <cstddef>
#include <cstdio>

// Wildcard match, case-sensitive: '?' one character, '*' one or more (none
// only at the end of the pattern); the character after a '*' is literal.
bool wildcardmatch(const char* name, const char* pattern);

int mGetFileType(const char* path);  // 0 missing, 1 file, 2 directory
bool mDeleteFile(const char* path);  // true when the file was removed
int mCopyFile(const char* source,
              const char* target);  // 0, or -1 (target must not exist; a partial copy is removed)
long mFileBytesLeft(FILE* f);  // bytes from the current position to the end; the position is kept

// Standard directories, written into 260-byte buffers with a trailing '/'.
char* getTempDirectory(char* out);     // "/var/tmp/"
char* getUserDirectory(char* out);     // $HOME/; null when HOME is unset or empty
char* getAppDataDirectory(char* out);  // same as getUserDirectory
char* getCurrentDirectory(char* out,
                          size_t size);        // the process's current directory; null on failure
int setCurrentDirectory(const char* path);     // 0, or -1
int makeDirectoriesForFile(const char* path);  // creates missing parents (0755); 0, or -1

#endif
