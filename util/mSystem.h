#ifndef TALVIX_UTIL_MSYSTEM_H
#define TALVIX_UTIL_MSYSTEM_H

#include <cstdint>
#include <cwchar>

// Memory figures in bytes; 0 when the system does not tell.
uint64_t mGetTotalPhysicalMemory();                // installed physical memory
uint64_t mGetTotalVirtualMemory();                 // free space of the root volume "/"
uint64_t mGetUsedVirtualMemoryByAll();             // swap space in use
uint64_t mGetUsedVirtualMemoryByCurrentProcess();  // virtual size of this process

// Opens the document (path or address) in the named application, without a
// shell and without waiting. An application that is not installed (or an
// empty name) leaves the choice to the desktop (xdg-open). False when
// nothing could be started.
bool launch_thirdparty_program(const char* application, const char* document);

// Multibyte text (UTF-8, else GBK) to a new
// zero-terminated wide string in *out, to be released with free().
// Number of wide characters; -1 (and *out null) when no encoding fits.
int ConvertStringA2W(const char* text, wchar_t** out);
// The same for texts of a GBK file format: GBK first, then UTF-8. Names such
// as the GBK bytes of a Lushan station are valid UTF-8 too.
int ConvertStringGBK2W(const char* text, wchar_t** out);

#endif
