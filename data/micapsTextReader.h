#pragma once
// Token reader for MICAPS "diamond" text files, shared by every MICAPS reader.
//
// The whole file is read into memory as bytes. Tokens are runs of bytes between separators
// (blank, tab, CR, LF, FF, VT, NUL), so CRLF, CR CR LF, lone CR and arbitrary line wrapping
// all read alike; GBK (or any byte >= 0x80) stays inside its token untouched. Numbers are
// parsed without the process locale ("1.5" always has a point); "036" is decimal 36.
// Text tokens are copied into caller buffers of a given capacity and never overrun them.
// Every failing call records a short English reason with the line number (errorText()),
// which the readers print after their own "class::function():" prefix.
//
//   micapsTextReader in;
//   if (in.open(path) != 0) ...                 // "Fail to open file %s."
//   int type; char desc[128];
//   if (in.readHeader(type, desc, sizeof desc) != 0) ...   // "diamond", type, description
//   int nx; double v;
//   if (!in.readInt(nx) || !in.readDouble(v)) fprintf(stderr, "...: %s\n", in.errorText());
#include <cstddef>
#include <string>

class micapsTextReader {
  public:
    micapsTextReader();
    ~micapsTextReader();
    micapsTextReader(const micapsTextReader&) = delete;
    micapsTextReader& operator=(const micapsTextReader&) = delete;

    int open(const char* path);                     // 0, or -1 when unreadable (errorText says why)
    int openBuffer(const void* data, size_t size);  // same, on a copy of the bytes

    // "diamond" (any case), the type number and the description: 0; -1 when the file ends
    // first or the type is no integer; -2 when the first word is not "diamond" (errorText).
    // Further non-numeric words on the first line join the description with blanks;
    // a description longer than the capacity is cut at a whole (GBK) character.
    int readHeader(int& type, char* description, size_t capacity);

    bool readWord(char* out, size_t capacity);  // next token; fails when it does not fit
    bool readText(char* out, size_t capacity);  // next token, cut to fit at a whole character
    bool readInt(int& value);        // integer token ("12", "036", "+5"; also "1.0", "850.")
    bool readDouble(double& value);  // finite real token ("1.5", "-.5", "1e-05", "9999")
    size_t readDoubles(double* values, size_t count);  // count reals; returns how many were read
    bool skipToken();
    bool skipLine();  // past the next line end (or to the end of the data)

    bool tokenOnLine();  // another token follows before the current line ends
    bool atEnd();        // nothing but separators is left
    int line() const;    // line of the last token read, from 1

    size_t offset() const { return pos_; }  // byte offset of the read position
    size_t size() const { return size_; }
    const unsigned char* bytes() const { return data_; }  // the whole file
    void seek(size_t offset);                             // clamped to the size

    const char* errorText() const { return error_.c_str(); }

  private:
    bool nextToken(const unsigned char*& start, size_t& length);  // false at the end
    void skipSeparators();
    void fail(const char* reason, const unsigned char* token, size_t length);

    unsigned char* data_;
    size_t size_, pos_;
    int line_, token_line_;
    std::string error_;
};
