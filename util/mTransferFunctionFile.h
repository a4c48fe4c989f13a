#ifndef TALVIX_UTIL_MTRANSFERFUNCTIONFILE_H
#define TALVIX_UTIL_MTRANSFERFUNCTIONFILE_H

#include "util/mTransferFunction.h"

// Slots of the stock transfer functions.
enum enumTRANSFERFUNCTION {
    TRANSFERFUNCTION_DEFAULT = 0,   // "default.tf"
    TRANSFERFUNCTION_REVERSED = 1,  // "reversed.tf"
    TRANSFERFUNCTION_WHITE = 2,     // "white.tf"
    TRANSFERFUNCTION_COUNT = 3
};

// Filled by load_transfer_functions at start-up; empty until then.
extern mTransferFunction stockTransferFunctions[TRANSFERFUNCTION_COUNT];

// Reads a ".tf" file of the resource directory, appending its points; 0 or -1.
int read_transfer_function(const char* resourceName, mTransferFunction* tf);
// The same for a file given by its path.
int read_transfer_function_file(const char* path, mTransferFunction* tf);
// Reads the three stock files; 0 when all were read, else -1 (a failed slot stays empty).
int load_transfer_functions();
// Reads the stock file of one slot into tf; 0 or -1.
int load_transfer_function(enumTRANSFERFUNCTION which, mTransferFunction* tf);

#endif
