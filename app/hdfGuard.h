#pragma once
// Damaged HDF files can crash, hang or exhaust memory inside the HDF4 and HDF5
// libraries. hdf_file_reads_safely reads the file once in a child process,
// held to a memory and a time limit, before the program reads it itself.

#include <functional>

enum HdfKind { HDF_KIND_NONE = 0, HDF_KIND_4 = 4, HDF_KIND_5 = 5 };

// The kind of HDF file by its signature; HDF_KIND_NONE when it has none.
HdfKind hdf_file_kind(const char* path);

// True when the child read the file with the reader of its kind and
// succeeded; false (with a line naming the cause in `reason`, 256 bytes) when
// the reader failed, crashed, or ran out of memory or time.
bool hdf_file_reads_safely(const char* path, HdfKind kind, char* reason, unsigned reason_size,
                           unsigned seconds = 30, unsigned long long extra_bytes = 2ull << 30);

// Run in the child before it reads (tests make the child die here); empty by default.
std::function<void()>& hdf_probe_child_hook();
