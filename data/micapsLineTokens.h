// Line-wise use of the MICAPS text reader, for formats whose records are lines.
#ifndef TALVIX_DATA_MICAPSLINETOKENS_H
#define TALVIX_DATA_MICAPSLINETOKENS_H

#include <string>
#include <vector>

class micapsTextReader;

// The tokens of the next line that holds any; blank lines (also CR LF ones)
// are passed over. Tokens longer than 255 bytes are cut. False at the end.
bool read_line_tokens(micapsTextReader& in, std::vector<std::string>& tokens);

#endif
