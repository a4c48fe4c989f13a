/*
 * Collects one line's tokens: the first read may cross line ends, and tokenOnLine() keeps the
 * others from doing so.
 */
#include "data/micapsLineTokens.h"

#include "data/micapsTextReader.h"

bool read_line_tokens(micapsTextReader& in, std::vector<std::string>& tokens) {
    tokens.clear();
    char token[256];
    if (!in.readText(token, sizeof token)) return false;
    tokens.push_back(token);
    while (in.tokenOnLine() && in.readText(token, sizeof token)) tokens.push_back(token);
    return true;
}
