// MICAPS type-14 synoptic chart files.
//
// Texts (symbol texts, note texts and font names) are written so that they read back whole:
// a blank, tab, line end or "%" inside a text is written as "%" and two hex digits, and an
// empty text as "%00" (a point symbol's as "0.000"). Files written by other programs hold
// one-word texts without "%", which read unchanged.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <ctime>

#include "data/micapsTextReader.h"
#include "data/micaps_data14.h"
#include "util/mBoundedText.h"
#include "util/mReaderMessage.h"

namespace {

// Ceiling for the numbers that ChartReader::count reads, on top of its check against the file
// size.
const int kMaxEntries = 10000000;

// For example, "5% N" becomes "5%25%20N". Null and empty texts still give a token, so the fields
// after them on the line keep their places.
std::string encode_text(const char* text) {
    if (!text || !*text) return "%00";
    std::string out;
    for (const char* p = text; *p; ++p) {
        // Made unsigned so that a byte above 127 is not a negative number when it is compared and
        // formatted.
        unsigned char c = (unsigned char)*p;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '%' || c == '\v' || c == '\f') {
            char hex[4];
            snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += char(c);
        }
    }
    return out;
}

// Gives -1 for anything that is no hex digit, the terminating zero included; decode_text relies on
// that at the end of a text.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reverses encode_text: "%20" gives 2 * 16 + 0 = 32, a blank, and "%00" adds nothing, so it
// decodes to an empty text. A "%" without two hex digits after it stays as it is, so "50%" is
// unchanged.
std::string decode_text(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        int hi, lo;
        // The second digit is looked at only when the first is valid, so the test does not read
        // past the terminator.
        if (*p == '%' && (hi = hex_digit(p[1])) >= 0 && (lo = hex_digit(p[2])) >= 0) {
            int c = hi * 16 + lo;
            if (c) out += char(c);
            p += 2;
        } else {
            out += *p;
        }
    }
    return out;
}

// Parses what follows the date fields into a chart. sections() finds each keyword and its count,
// section() picks the method for it, and that method consumes all its entries so that the reader
// stands at the next keyword. Failures print their message where they occur and travel up as
// false. Entries added before a failure stay in the chart, and read_datatype14 clears them. The
// reader and the path are only referenced, so both must outlive this object.
class ChartReader {
  public:
    ChartReader(micapsTextReader& in, const char* path) : in_(in), path_(path) {}

    bool fail() {
        reader_message("read_datatype14(): %s: %s\n", path_, in_.errorText());
        return false;
    }
    bool cut_short() {
        reader_message("read_datatype14(): %s: the file ends before its sections: cut short\n",
                       path_);
        return false;
    }
    bool fail(const char* what, long count) {
        reader_message("read_datatype14(): %s: line %d: %s %ld does not fit the file\n", path_,
                       in_.line(), what, count);
        return false;
    }

    // A count of entries: not negative, and each entry takes two bytes of the file at least.
    bool count(int& n, const char* what) {
        if (!in_.readInt(n)) return fail();
        // Entries of one character with single separators need 2n - 1 bytes, hence the half plus
        // one: nine bytes left allow at most five entries. This also bounds the memory that
        // points() reserves.
        if (n < 0 || n > kMaxEntries || size_t(n) > (in_.size() - in_.offset()) / 2 + 1)
            return fail(what, n);
        return true;
    }

    bool points(int n, std::vector<tag_isoline_node>& nodes) {
        nodes.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            double x, y, z;
            // The third number has to be consumed to stay in step with the file, but it is not
            // kept.
            if (!(in_.readDouble(x) && in_.readDouble(y) && in_.readDouble(z))) return fail();
            tag_isoline_node node;
            node.x = x;
            node.y = y;
            nodes.push_back(node);
        }
        return true;
    }

    // Label text and count, then the label positions (none for "NoLabel").
    bool labels(std::vector<tag_isoline_label>& labels, double* value) {
        char text[256];
        int n;
        if (!in_.readText(text, sizeof text)) return fail();
        if (!count(n, "label count")) return false;
        // Set before the "NoLabel" return, so a line without labels has the value 0. Callers whose
        // entries have no such value pass null.
        if (value) *value = 0;
        // The count has been read by now, which leaves the reader behind the whole "NoLabel 0"
        // pair.
        if (strcmp(text, "NoLabel") == 0) return true;
        // atof gives 0 for a text that does not start with a number. The text itself is kept in
        // each label.
        if (value) *value = atof(text);
        std::vector<tag_isoline_node> at;
        if (!points(n, at)) return false;
        for (const tag_isoline_node& p : at) {
            tag_isoline_label label;
            label.x = p.x;
            label.y = p.y;
            mCopyText(label.text, sizeof label.text, text);
            labels.push_back(label);
        }
        return true;
    }

    // Reads one line in file order: width, node count, nodes, then labels. Whether it is closed is
    // not in the entry; it follows from the section the line stands in.
    bool line(tag_isolinex& l, int closed) {
        int n;
        l.closed = closed;
        if (!in_.readInt(l.line_width)) return fail();
        return count(n, "node count") && points(n, l.nodes) && labels(l.labels, &l.value);
    }

    bool lines(int n, std::vector<tag_isolinex>& out, int closed) {
        for (int i = 0; i < n; ++i) {
            tag_isolinex l;
            if (!line(l, closed)) return false;
            out.push_back(l);
        }
        return true;
    }

    bool line_symbols(int n, micaps_data14& chart) {
        for (int i = 0; i < n; ++i) {
            tag_linesymbol s;
            int nodes;
            if (!(in_.readInt(s.type) && in_.readInt(s.line_width))) return fail();
            if (!(count(nodes, "node count") && points(nodes, s.nodes) &&
                  labels(s.labels, nullptr)))
                return false;
            chart.line_symbols.push_back(s);
        }
        return true;
    }

    bool point_symbols(int n, micaps_data14& chart) {
        for (int i = 0; i < n; ++i) {
            tag_pointsymbol s;
            double value;
            // Larger than plain text needs, because encoding can turn one byte into three
            // characters.
            char text[512];
            if (!(in_.readInt(s.type) && in_.readDouble(s.x) && in_.readDouble(s.y) &&
                  in_.readDouble(value) && in_.readText(text, sizeof text)))
                return fail();
            s.value = float(value);
            mCopyText(s.text, sizeof s.text, decode_text(text).c_str());
            chart.point_symbols.push_back(s);
            if (s.type == 104) skip_marker_line();
        }
        return true;
    }

    // Our writer follows a type-104 symbol with " 9998  255  248  182   7": not a symbol.
    void skip_marker_line() {
        // Looks ahead in the raw bytes without moving the reader, so if the next token is
        // something else it is still there to be read as the next symbol.
        const unsigned char* b = in_.bytes();
        size_t p = in_.offset();
        while (p < in_.size() && (b[p] == ' ' || b[p] == '\t' || b[p] == '\r' || b[p] == '\n')) ++p;
        if (in_.size() - p >= 4 && memcmp(b + p, "9998", 4) == 0) {
            // The first call finishes the symbol's own line, the second drops the marker line
            // below it.
            in_.skipLine();
            in_.skipLine();
        }
    }

    // Regions are parsed only to get past them; nothing is stored, and write_chart puts out a
    // count of 0 for this section.
    bool regions(int n) {
        for (int i = 0; i < n; ++i) {
            int type, nodes;
            std::vector<tag_isoline_node> skipped;
            if (!in_.readInt(type)) return fail();
            if (!(count(nodes, "node count") && points(nodes, skipped))) return false;
        }
        return true;
    }

    // Fill areas are kept as line symbols of width 1, without labels, and the 16 tokens after
    // their nodes are dropped. A saved chart therefore lists them under "LINES_SYMBOL:", while its
    // "FILLAREA:" count is 0.
    bool fill_areas(int n, micaps_data14& chart) {
        for (int i = 0; i < n; ++i) {
            tag_linesymbol s;
            int nodes;
            if (!in_.readInt(s.type)) return fail();
            if (!(count(nodes, "node count") && points(nodes, s.nodes))) return false;
            for (int k = 0; k < 16; ++k)
                if (!in_.skipToken()) return fail();
            s.line_width = 1;
            chart.line_symbols.push_back(s);
        }
        return true;
    }

    bool notes(int n, micaps_data14& chart) {
        for (int i = 0; i < n; ++i) {
            tag_textsymbol t;
            char text[512], font[128];
            int c[4];
            if (!(in_.readInt(t.type) && in_.readDouble(t.x) && in_.readDouble(t.y) &&
                  in_.readDouble(t.z) && in_.readInt(t.text_length) &&
                  in_.readText(text, sizeof text) && in_.readInt(t.value1) &&
                  in_.readInt(t.value2) && in_.readText(font, sizeof font) &&
                  in_.readInt(t.text_size) && in_.readInt(t.value3) && in_.readInt(c[0]) &&
                  in_.readInt(c[1]) && in_.readInt(c[2]) && in_.readInt(c[3])))
                return fail();
            mCopyText(t.text, sizeof t.text, decode_text(text).c_str());
            mCopyText(t.font, sizeof t.font, decode_text(font).c_str());
            // The first number goes into the top byte, so 255 0 0 16 becomes 0xFF000010. The mask
            // keeps an out-of-range number from spilling into its neighbours, and write_color
            // takes the value apart in the same order.
            t.color = (unsigned(c[0] & 255) << 24) | (unsigned(c[1] & 255) << 16) |
                      (unsigned(c[2] & 255) << 8) | unsigned(c[3] & 255);
            chart.notes.push_back(t);
        }
        return true;
    }

    bool property_lines(int n, micaps_data14& chart) {
        for (int i = 0; i < n; ++i) {
            tag_linesymbolex l;
            int c[4], style, nodes;
            if (!(in_.readInt(l.type) && in_.readInt(l.line_width) && in_.readInt(c[0]) &&
                  in_.readInt(c[1]) && in_.readInt(c[2]) && in_.readInt(c[3]) &&
                  in_.readInt(style) && in_.readInt(l.value)))
                return fail();
            l.color = (unsigned(c[0] & 255) << 24) | (unsigned(c[1] & 255) << 16) |
                      (unsigned(c[2] & 255) << 8) | unsigned(c[3] & 255);
            // Styles are numbered differently in files and in memory; write_chart converts back
            // with linestyle_to_file.
            l.line_style = linestyle_from_file(style);
            if (!(count(nodes, "node count") && points(nodes, l.nodes) &&
                  labels(l.labels, nullptr)))
                return false;
            chart.property_lines.push_back(l);
        }
        return true;
    }

    // Skips "STATION_SITUATION" content up to the next line that holds a ":".
    void skip_station_situation() {
        // Drops the rest of the keyword's own line before the search starts.
        in_.skipLine();
        const unsigned char* b = in_.bytes();
        while (!in_.atEnd()) {
            size_t p = in_.offset();
            size_t end = p;
            while (end < in_.size() && b[end] != '\n' && b[end] != '\r') ++end;
            // Returns with the reader still at the start of this line, because it is the next
            // section's keyword line and sections() has to read it.
            if (memchr(b + p, ':', end - p)) return;
            in_.skipLine();
        }
    }

    // The keywords here must match those in known(): one listed only there would be accepted and
    // its entries left unread, to be taken for keywords.
    bool section(const std::string& keyword, int n, micaps_data14& chart) {
        if (keyword == "LINES:") return lines(n, chart.lines, 0);
        if (keyword == "LINES_SYMBOL:") return line_symbols(n, chart);
        if (keyword == "SYMBOLS:") return point_symbols(n, chart);
        if (keyword == "CLOSED_CONTOURS:") return lines(n, chart.closed_contours, 1);
        if (keyword == "WEATHER_REGION:") return regions(n);
        if (keyword == "FILLAREA:") return fill_areas(n, chart);
        if (keyword == "NOTES_SYMBOL:") return notes(n, chart);
        if (keyword == "WithProp_LINESYMBOLS:") return property_lines(n, chart);
        return true;
    }

    static bool known(const std::string& k) {
        return k == "LINES:" || k == "LINES_SYMBOL:" || k == "SYMBOLS:" ||
               k == "CLOSED_CONTOURS:" || k == "WEATHER_REGION:" || k == "FILLAREA:" ||
               k == "NOTES_SYMBOL:" || k == "WithProp_LINESYMBOLS:";
    }

    // A chart file holds its sections: one that ends before the first, or in a word that is
    // no section's, was cut short and is refused (opened empty, a save would overwrite it).
    bool sections(micaps_data14& chart) {
        // Set once a known section keyword has been met. A file that holds only
        // "STATION_SITUATION" or unknown words ends up in cut_short().
        bool any = false;
        while (!in_.atEnd()) {
            char word[256];
            if (!in_.readText(word, sizeof word)) return fail();
            std::string keyword = word;
            // This keyword carries neither colon nor count, so it is dealt with before the word is
            // split.
            if (keyword == "STATION_SITUATION") {
                skip_station_situation();
                continue;
            }
            // "LINES:12" as one token.
            size_t colon = keyword.find(':');
            std::string joined_count;
            // For "LINES:12" the colon is at 5, so the count is "12" and the keyword shrinks to
            // "LINES:". For "LINES:" alone nothing follows the colon and the count is read as the
            // next token.
            if (colon != std::string::npos && colon + 1 < keyword.size()) {
                joined_count = keyword.substr(colon + 1);
                keyword.resize(colon + 1);
            }
            if (!known(keyword)) {
                reader_message("Unknown symbol name: %s\n", word);
                // With more text to come, an unknown word costs only its own line, and the search
                // for keywords goes on at the next.
                if (in_.atEnd()) return cut_short();
                in_.skipLine();
                continue;
            }
            any = true;
            int n = 0;
            if (!joined_count.empty()) {
                n = atoi(joined_count.c_str());
                if (n < 0 || size_t(n) > in_.size() - in_.offset()) return fail("entry count", n);
            } else if (!count(n, "entry count")) {
                return false;
            }
            if (!section(keyword, n, chart)) return false;
        }
        return any || cut_short();
    }

  private:
    micapsTextReader& in_;
    const char* path_;
};

// Puts four points on a line, with 0 as the third number of each. The padding is the only
// separator between fields, so a number has to stay within nine characters, as -1234.567 does.
void write_points(FILE* f, const std::vector<tag_isoline_node>& nodes) {
    for (size_t i = 0; i < nodes.size(); ++i) {
        fprintf(f, "%10.3lf%10.3lf%10.3lf", nodes[i].x, nodes[i].y, 0.0);
        if ((i + 1) % 4 == 0) fputc('\n', f);
    }
    // Written even after a full line of four; the blank line this leaves only separates tokens.
    fputc('\n', f);
}

// One text is written for all the labels, taken from the first, because the format holds a single
// text followed by the positions. ChartReader::labels gives that text back to each label.
void write_labels(FILE* f, const std::vector<tag_isoline_label>& labels) {
    if (labels.empty()) {
        fprintf(f, "NoLabel 0\n");
        return;
    }
    // An empty text is written as "0", since a missing token would make the reader take the count
    // for the text.
    fprintf(f, "%s %d\n", labels[0].text[0] ? labels[0].text : "0", int(labels.size()));
    std::vector<tag_isoline_node> at(labels.size());
    for (size_t i = 0; i < labels.size(); ++i) {
        at[i].x = labels[i].x;
        at[i].y = labels[i].y;
    }
    write_points(f, at);
}

// The line's value is not written by itself: on reading it is derived again from the label text.
void write_line(FILE* f, const tag_isolinex& l) {
    fprintf(f, "%d %d\n", l.line_width, int(l.nodes.size()));
    write_points(f, l.nodes);
    write_labels(f, l.labels);
}

void write_color(FILE* f, unsigned c) {
    fprintf(f, "%d %d %d %d", int(c >> 24), int((c >> 16) & 255), int((c >> 8) & 255),
            int(c & 255));
}

}  // namespace

// Empties the lists only. The description and the date fields keep their contents, so after a
// failed read they may already hold values from the refused file.
void micaps_data14::clear() {
    lines.clear();
    closed_contours.clear();
    line_symbols.clear();
    point_symbols.clear();
    notes.clear();
    property_lines.clear();
}

// Maps the file's style codes 0 to 4, for example 2 to 4 and 4 to 3; any other code becomes 0.
int linestyle_from_file(int file_code) {
    static const int stored[5] = {0, 1, 4, 5, 3};
    return file_code >= 0 && file_code <= 4 ? stored[file_code] : 0;
}

// Undoes linestyle_from_file for the codes that it can return. Stored code 2 has no counterpart of
// its own and is written as 1, so it reads back as 1; 6, 7 and codes outside the table become 0.
int linestyle_to_file(int stored_code) {
    static const int file[8] = {0, 1, 1, 4, 2, 3, 0, 0};
    return stored_code >= 0 && stored_code <= 7 ? file[stored_code] : 0;
}

int read_datatype14(const char* path, micaps_data14& chart) {
    // Done before the file is opened, so that even a failed open leaves no entries of an earlier
    // chart.
    chart.clear();
    micapsTextReader in;
    if (in.open(path) != 0) {
        reader_message("Fail to open file %s.\n", path);
        return -1;
    }
    int type = 0;
    char description[128];
    int header = in.readHeader(type, description, sizeof description);
    if (header == -2 || (header == 0 && type != 14)) {
        reader_message("Invalid file header.\n");
        return -1;
    }
    snprintf(chart.description, sizeof chart.description, "%s", description);
    if (header != 0 ||
        !(in.readInt(chart.year) && in.readInt(chart.month) && in.readInt(chart.day) &&
          in.readInt(chart.hour) && in.readInt(chart.forecast_period))) {
        reader_message("read_datatype14(): %s: short header, %s\n", path, in.errorText());
        chart.clear();
        return -1;
    }
    ChartReader reader(in, path);
    if (!reader.sections(chart)) {
        chart.clear();
        return -1;
    }
    return 0;
}

namespace {

int write_chart(FILE* f, const micaps_data14& chart);  // closes f; 0 when all was written

// Temporary files of the same chart that a save killed before its rename left: the target's
// name, a dot and the six characters mkstemp gave, older than a minute (a younger one may be
// another save's at work).
void clear_stale_temporaries(const char* path) {
    const std::string target = path;
    const size_t slash = target.find_last_of('/');
    // For "/a/b.dat" the directory is "/a/" and the stem "b.dat."; a path without a slash is
    // searched for in the current directory.
    const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string stem = (slash == std::string::npos ? target : target.substr(slash + 1)) + ".";
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    const time_t now = time(nullptr);
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        // The exact length rules out longer names that merely begin the same way: "b.dat.Ab12Cd"
        // passes, "b.dat.backup1" does not.
        if (name.size() != stem.size() + 6 || name.compare(0, stem.size(), stem) != 0) continue;
        bool random = true;
        for (size_t i = stem.size(); i < name.size(); ++i)
            random = random && isalnum((unsigned char)name[i]);
        const std::string file = (slash == std::string::npos ? "" : dir) + name;
        struct stat st;
        // lstat does not follow links, so a symbolic link fails the regular-file test and is left
        // alone.
        if (random && lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            now - st.st_mtime > 60)
            unlink(file.c_str());
    }
    closedir(d);
}

// A temporary file beside the target, so that the finished text can replace it whole.
FILE* open_beside(const char* path, std::string& temporary) {
    clear_stale_temporaries(path);
    // Being in the target's directory puts the file on the same file system, which rename() needs.
    temporary = std::string(path) + ".XXXXXX";
    // Replaces the six X in place, so from here on the string holds the real name that the caller
    // renames or removes.
    const int fd = mkstemp(&temporary[0]);
    if (fd < 0) return nullptr;
    // mkstemp creates the file readable by its owner alone, and rename() would carry that mode
    // over to the chart.
    fchmod(fd, 0644);
    FILE* f = fdopen(fd, "w");
    if (!f) {
        // Without a stream nothing else owns the descriptor, so it is closed here and the empty
        // file removed.
        close(fd);
        unlink(temporary.c_str());
    }
    return f;
}

}  // namespace

// Written beside the target and renamed over it: a failed save leaves the previous file whole.
int write_datatype14(const char* path, const micaps_data14& chart) {
    std::string temporary;
    FILE* f = path ? open_beside(path, temporary) : nullptr;
    if (!f) {
        reader_message("Fail to open file %s.\n", path ? path : "(null)");
        return -1;
    }
    // write_chart closes the stream on success and on failure, so it must not be used or closed
    // again here.
    const int written = write_chart(f, chart);
    // The rename is reached only when the text was written in full. If either step fails, the
    // temporary file is removed and the target stays.
    if (written != 0 || rename(temporary.c_str(), path) != 0) {
        unlink(temporary.c_str());
        reader_message("Fail to write file %s.\n", path);
        return -1;
    }
    return 0;
}

namespace {

// Writes the sections in a fixed order, each with its count first, also when it is empty. Only the
// header's writes are checked one by one; the stream remembers an error in the later ones, and the
// end of the function tests for it.
int write_chart(FILE* f, const micaps_data14& chart) {
    // The reader joins the words of the header line, so blanks read back; line ends do not.
    std::string description = chart.description;
    for (char& c : description)
        if (c == '\n' || c == '\r') c = ' ';
    if (description.find_first_not_of(' ') == std::string::npos) description = "nullstring";
    if (fprintf(f, "%s %d %s\n", "diamond", 14, description.c_str()) < 0 ||
        fprintf(f, "%2d %2d %2d %2d %3d\n", chart.year, chart.month, chart.day, chart.hour,
                chart.forecast_period) < 0) {
        fclose(f);
        return -1;
    }
    fprintf(f, "LINES: %d\n\n", int(chart.lines.size()));
    for (const tag_isolinex& l : chart.lines) write_line(f, l);
    fprintf(f, "LINES_SYMBOL: %d\n", int(chart.line_symbols.size()));
    for (const tag_linesymbol& s : chart.line_symbols) {
        fprintf(f, "%1d\n", s.type);
        fprintf(f, "%2d %4d\n", s.line_width, int(s.nodes.size()));
        write_points(f, s.nodes);
        write_labels(f, s.labels);
    }
    fprintf(f, "SYMBOLS: %d\n", int(chart.point_symbols.size()));
    for (const tag_pointsymbol& s : chart.point_symbols) {
        // A symbol without a text holds a number there, as the format's other writers put it.
        fprintf(f, "%3d %9.3lf %9.3lf %.0f %s\n", s.type, s.x, s.y, double(s.value),
                s.text[0] ? encode_text(s.text).c_str() : "0.000");
        if (s.type == 104) fprintf(f, " 9998  255  248  182   7\n");
    }
    fprintf(f, "CLOSED_CONTOURS: %d\n", int(chart.closed_contours.size()));
    for (const tag_isolinex& l : chart.closed_contours) write_line(f, l);
    // The reader skips from here to the next line with a colon, which is the "WEATHER_REGION:"
    // line below.
    fprintf(f, "STATION_SITUATION\n");
    fprintf(f, "WEATHER_REGION: %d\n", 0);
    fprintf(f, "FILLAREA: %d\n", 0);
    fprintf(f, "NOTES_SYMBOL: %d\n", int(chart.notes.size()));
    for (const tag_textsymbol& t : chart.notes) {
        // The encoded strings are temporaries that live until the whole call ends, so passing
        // their c_str() is valid here.
        fprintf(f, "%d %9.3lf %9.3lf %9.3lf %d %s %d %d %s %d %d ", t.type, t.x, t.y, t.z,
                t.text_length, encode_text(t.text).c_str(), t.value1, t.value2,
                encode_text(t.font).c_str(), t.text_size, t.value3);
        write_color(f, t.color);
        fputc('\n', f);
    }
    fprintf(f, "WithProp_LINESYMBOLS: %d\n", int(chart.property_lines.size()));
    for (const tag_linesymbolex& l : chart.property_lines) {
        fprintf(f, "%d %d ", l.type, l.line_width);
        write_color(f, l.color);
        fprintf(f, " %d %d\n", linestyle_to_file(l.line_style), l.value);
        fprintf(f, "%d\n", int(l.nodes.size()));
        write_points(f, l.nodes);
        write_labels(f, l.labels);
    }
    // fflush hands the buffered text to the system and fsync then forces it to disk, in that
    // order. Both come before the caller's rename, so the new name does not refer to text that is
    // still unwritten.
    bool ok = !ferror(f) && fflush(f) == 0 && fsync(fileno(f)) == 0;
    // The stream is closed whatever the checks gave, and an error in closing also counts as a
    // failed save.
    if (fclose(f) != 0) ok = false;
    return ok ? 0 : -1;
}

}  // namespace
