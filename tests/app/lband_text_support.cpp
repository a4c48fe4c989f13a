/*
 * Builds the text of two soundings by joining one fixed header block with two data blocks that
 * share a template and differ in just three of their values.
 */
#include "lband_text_support.h"

std::string lband_text() {
    const std::string key =
        "LBAND_FILE V1.0\nA B 2023 07 01 07 X\na b c\nd e\nSTN 1 54511 39.80 116.47\n"
        "31.3 1 2 3 4 5.5\n1 2 3 4 5 6\n1 2 3 4 5 6\n1 2 3 4 5 6\n1 2 3 4 5 6\n"
        "1 2 3 4 5 6\n1 2 3 4 5 6\n1 2 3 4 5\n";
    auto second = [](const char* t, const char* p, const char* z) {
        return std::string("T1 T2 T3 T4\nS 1 ") + t + " " + p + " 80 0\n0 0 0 0 180 5.5\n" + z +
               " 1 1 1 1 1 1 1 1 1 1 1\n";
    };
    return key + second("25.3", "1000.2", "35") + key + second("20.1", "850", "1500");
}
