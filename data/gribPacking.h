#pragma once
// Whether the data sections of an edition-2 message hold what its data representation says:
// ecCodes trusts section 5 and reads past its buffers, or asserts and ends the process, when
// a group count, a bit width or an image size there does not match sections 6 and 7. Checked
// before ecCodes reads the values; only the headers and the group descriptors are read.
#include <cstddef>
#include <string>

// "" when every field of the message (`size` bytes from "GRIB" to "7777") packs its values
// as its section 5 says, for simple, complex (with spatial differencing), IEEE, JPEG 2000, PNG
// and CCSDS packing; else the cause ("packs 10512 values of 15 bits in 200 octets"). Other
// packings are left to ecCodes.
std::string grib2_packing_fault(const unsigned char* message, size_t size);
