#pragma once
// Writer of MICAPS "diamond" text files, shared by the MICAPS writers.
// Numbers are written without the process locale: reals in the shortest form that reads back
// to the same double ("0.0625", "1e-05", "5880"), or with a fixed number of decimals.
// Text tokens have their separators replaced by "_" so that they stay one token.
// Any failed write is remembered; close() returns 0 only when everything reached the file.
#include <cstdio>

class micapsTextWriter {
  public:
    micapsTextWriter();
    ~micapsTextWriter();  // closes the file if still open
    micapsTextWriter(const micapsTextWriter&) = delete;
    micapsTextWriter& operator=(const micapsTextWriter&) = delete;

    int open(const char* path);                      // 0, or -1 when the file cannot be created
    void header(int type, const char* description);  // "diamond <type> <description>\n"
    void word(const char* text);                     // " " + text, separators become "_"
    void integer(int value);                         // " " + value
    void real(double value);                         // " " + shortest round-trip form
    void fixed(double value, int decimals);          // " " + value with that many decimals
    void text(const char* raw);                      // raw bytes as given
    void newline();
    bool failed() const { return failed_; }
    int close();  // 0 when every write and the close succeeded, else -1

  private:
    void put(const char* s, size_t n);
    FILE* file_;
    bool failed_;
};
