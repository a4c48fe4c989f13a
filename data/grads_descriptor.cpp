// Descriptor lines are split into blank-separated words; numbers are parsed without the
// process locale. Lines may end in LF, CR LF or CR; "*" lines and blank lines are comments.
#include "data/grads_descriptor.h"

#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cfloat>
#include <cmath>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "data/umTime.h"
#include "util/mReaderMessage.h"

namespace {

// Turns the text of a GrADS control file into a filled descriptor, then derives from it the date
// of a time index and the name of the data file that holds it. The text is cut into lines, and
// each entry goes to a reader chosen by its first word. The readers share one ControlReader, whose
// line index they move forward when an entry spans several lines and whose flags are checked after
// the last line. Template names are expanded only then, because they need the start time, step and
// member names, which may stand after DSET.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\n' || c == '\r') {
            lines.push_back(line);
            line.clear();
            // CR LF is one line ending: without this skip an empty line would follow each real
            // one, and the line numbers in error messages would run to double.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    // A last line without an ending is kept, while text that does end in a line break gains no
    // extra empty line.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::vector<std::string> words_of(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isspace((unsigned char)line[i])) ++i;
        size_t start = i;
        while (i < line.size() && !isspace((unsigned char)line[i])) ++i;
        // Blanks at the end of a line leave an empty run, which must not become a word: callers
        // read the first character of a word without testing its length.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The whole word has to be a number, so "1.5x" fails although its start would parse. from_chars
// takes no leading plus sign, hence the skip before it.
bool number(const std::string& word, double& value) {
    const char* b = word.c_str();
    const char* e = b + word.size();
    if (b < e && *b == '+') ++b;
    auto r = std::from_chars(b, e, value);
    return r.ec == std::errc() && r.ptr == e;
}

// Goes through a double, so "12.0" and "1e3" are accepted as 12 and 1000 while "2.5" is not. value
// changes only on success.
bool integer(const std::string& word, int& value) {
    double v;
    // The range test is written as a negation so that NaN, which fails both comparisons, is
    // refused too. It must come before the cast, since converting an out-of-range double to int is
    // undefined.
    if (!number(word, v) || !(v >= -2147483647.0 && v <= 2147483647.0) || v != std::floor(v))
        return false;
    value = int(v);
    return true;
}

bool same(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// The text after the first n words of the line.
std::string rest_after(const std::string& line, int n) {
    // Skips n words with the blanks before them, then trims both ends. Spacing inside the
    // remaining text is kept, and a line of n words or fewer gives an empty string.
    size_t i = 0;
    for (int w = 0; w < n; ++w) {
        while (i < line.size() && isspace((unsigned char)line[i])) ++i;
        while (i < line.size() && !isspace((unsigned char)line[i])) ++i;
    }
    while (i < line.size() && isspace((unsigned char)line[i])) ++i;
    size_t end = line.size();
    while (end > i && isspace((unsigned char)line[end - 1])) --end;
    return line.substr(i, end - i);
}

// "^name" is relative to the control file's folder.
bool resolve_path(const char* ctl, const std::string& word, char* out, size_t size,
                  bool backslash) {
    std::string path;
    if (!word.empty() && word[0] == '^') {
        std::string c = ctl;
        // For a control file "/data/a.ctl" the word "^b.dat" becomes "/data/b.dat". A control path
        // without a folder leaves plain "b.dat". The backslash counts as a folder separator only
        // when the caller asks for it.
        size_t cut = c.find_last_of(backslash ? "/\\" : "/");
        path = (cut == std::string::npos ? std::string() : c.substr(0, cut + 1)) + word.substr(1);
    } else {
        path = word;
    }
    // The terminating zero needs room as well, so a 260-byte buffer takes at most 259 characters.
    // On failure out is left untouched.
    if (path.size() >= size) return false;
    memcpy(out, path.c_str(), path.size() + 1);
    return true;
}

// Indexed by month minus one, both to recognise the month in TDEF and to write the "%mc" token of
// a template.
const char* kMonths[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                           "jul", "aug", "sep", "oct", "nov", "dec"};

// "hh:mmZddmmmyyyy", "hhZddmmmyyyy", "ddmmmyyyy" or "mmmyyyy" (any letter case, two-digit years
// too).
bool parse_start_time(const std::string& text, tagGRADS_DESCRIPTOR& d) {
    // Defaults for the parts that the shorter forms leave out: "jan2020" means day 1 at 00:00.
    d.thour = d.tminute = 0;
    d.tday = 1;
    std::string date = text;
    size_t z = text.find_first_of("zZ");
    // Everything before the Z is the clock. "06:30Z15jan2020" gives hour 6 and minute 30, and
    // "6Z15jan2020" leaves the minute at 0.
    if (z != std::string::npos) {
        std::string clock = text.substr(0, z);
        date = text.substr(z + 1);
        size_t colon = clock.find(':');
        std::string h = colon == std::string::npos ? clock : clock.substr(0, colon);
        if (!integer(h, d.thour) || d.thour < 0 || d.thour > 23) return false;
        if (colon != std::string::npos &&
            (!integer(clock.substr(colon + 1), d.tminute) || d.tminute < 0 || d.tminute > 59))
            return false;
    }
    size_t i = 0;
    while (i < date.size() && isdigit((unsigned char)date[i])) ++i;
    // At most two digits may stand before the month name; none at all keeps day 1.
    if (i > 2) return false;
    if (i > 0 && (!integer(date.substr(0, i), d.tday) || d.tday < 1 || d.tday > 31)) return false;
    // Makes sure that three characters are left for the month, which also keeps the substr for the
    // year within the string.
    if (date.size() < i + 3) return false;
    d.tmonth = 0;
    for (int m = 0; m < 12; ++m)
        if (strncasecmp(date.c_str() + i, kMonths[m], 3) == 0) d.tmonth = m + 1;
    if (!d.tmonth) return false;
    std::string year = date.substr(i + 3);
    if ((year.size() != 4 && year.size() != 2) || !integer(year, d.tyear) || d.tyear < 0)
        return false;
    // Two-digit years below 50 fall in the 2000s and the others in the 1900s: "49" is 2049, "50"
    // is 1950.
    if (year.size() == 2) d.tyear += d.tyear < 50 ? 2000 : 1900;
    return true;
}

// Digits followed directly by a unit: "6hr" gives tinc 6 and tunit 3. Words after the digits that
// are not one of the five units are refused.
bool parse_increment(const std::string& text, tagGRADS_DESCRIPTOR& d) {
    size_t i = 0;
    while (i < text.size() && isdigit((unsigned char)text[i])) ++i;
    // Nine digits at most keep the step within an int. Zero is refused, so a later time index
    // never repeats the date of an earlier one by way of the step.
    if (i == 0 || i > 9 || !integer(text.substr(0, i), d.tinc) || d.tinc < 1) return false;
    std::string unit = text.substr(i);
    if (same(unit, "mn")) d.tunit = 2;
    else if (same(unit, "hr")) d.tunit = 3;
    else if (same(unit, "dy")) d.tunit = 4;
    else if (same(unit, "mo")) d.tunit = 5;
    else if (same(unit, "yr")) d.tunit = 6;
    else return false;
    return true;
}

// Returns -1 so that a reader can report and leave in one statement. The line number counts from
// 1; 0 is used for an error that belongs to no line.
int fail(const char* path, const char* why, int line) {
    reader_message("read_control_file(): %s, line %d: %s\n", path, line, why);
    return -1;
}

// Non-leap day counts before each month, for the 365-day calendar.
const int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

}  // namespace

// The state before any entry is read: raw binary data, a step of one hour, no mapping on any axis.
// tmonth stays 0, which is not a valid month, until a TDEF entry sets it.
tagGRADS_DESCRIPTOR::tagGRADS_DESCRIPTOR()
    : dtype(1),
      pdef_nx(0),
      pdef_ny(0),
      pdef_kind(0),
      undef(0),
      file_header(0),
      time_header(0),
      trailer(0),
      xy_header(0),
      cache_size(0),
      options(0),
      xmap(0),
      ymap(0),
      zmap(0),
      nx(0),
      ny(0),
      nz(0),
      xstart(0),
      xinc(0),
      ystart(0),
      yinc(0),
      zstart(0),
      zinc(0),
      nt(0),
      tyear(0),
      tmonth(0),
      tday(1),
      thour(0),
      tminute(0),
      tinc(1),
      tunit(3),
      ens_count(0),
      var_count(0) {
    // An empty first character marks each of these strings as not given.
    ctl_path[0] = dset[0] = index_path[0] = stnmap_path[0] = title[0] = undef_name[0] = '\0';
    memset(pdef, 0, sizeof pdef);
    memset(xvar, 0, sizeof xvar);
    memset(yvar, 0, sizeof yvar);
    memset(zvar, 0, sizeof zvar);
    memset(sdid, 0, sizeof sdid);
    memset(tvar, 0, sizeof tvar);
    memset(toffvar, 0, sizeof toffvar);
}

bool parse_grads_variable(const char* line, tagGRADS_DESCRIPTOR* d) {
    std::vector<std::string> w = words_of(line);
    tagGRADS_VAR v;
    // Zeroing the record gives units of 0 when the third word is absent or not a number.
    memset(&v, 0, sizeof v);
    if (w.size() < 2) return false;
    std::string name = w[0];
    // In "long=>short" only the part after the arrow is kept as the name.
    size_t alias = name.find("=>");
    if (alias != std::string::npos) name = name.substr(alias + 2);
    if (name.empty() || !integer(w[1], v.levels) || v.levels < 0) return false;
    // snprintf cuts a long name to 15 characters and still terminates it, so two names that differ
    // only later become equal.
    snprintf(v.name, sizeof v.name, "%s", name.c_str());
    double units = 0;
    // A units word such as "33,100" is not a plain number: units then stays 0, but the word still
    // counts as the third and is left out of the description.
    if (w.size() > 2 && number(w[2], units)) v.units = float(units);
    snprintf(v.description, sizeof v.description, "%s", rest_after(line, 3).c_str());
    d->vars.push_back(v);
    // var_count follows the list after each append, so the two agree even when this is called
    // outside a VARS block.
    d->var_count = int(d->vars.size());
    return true;
}

void grads_time(const tagGRADS_DESCRIPTOR& d, int t, int& year, int& month, int& day, int& hour,
                int& minute) {
    year = d.tyear;
    month = d.tmonth;
    day = d.tday;
    hour = d.thour;
    minute = d.tminute;
    int second = 0;
    // Widened before multiplying, because t * tinc as two ints could overflow.
    const long long amount = (long long)t * d.tinc;
    // Index 0, and a negative one, give the start time itself.
    if (amount <= 0) return;
    // Steps of months and years go to the calendar routine even under the 365-day option, since
    // the arithmetic below can express a step only as a fixed number of minutes.
    if (d.tunit >= 5) {
        timeadd(&year, &month, &day, &hour, &minute, &second, unsigned(amount), d.tunit);
        return;
    }
    // Requires a month from 1 to 12, because the month indexes the day table. A TDEF that was read
    // without error guarantees this.
    if (d.options & GRADS_365_DAY) {
        // Minutes in one step unit: 1 for mn, 60 for hr, 1440 for dy.
        long long per = d.tunit == 2 ? 1 : d.tunit == 3 ? 60 : 1440;
        // Counts minutes from year 0 with every year 365 days long. 28 Feb 2000 plus one day: 2000
        // * 365 + 31 + 27 + 1 is 730059 days, which divides back to year 2000, day-of-year 59, so
        // 1 March although 2000 is a leap year.
        long long total =
            (((long long)year * 365 + kDaysBefore[month - 1] + day - 1) * 24 + hour) * 60 + minute +
            amount * per;
        minute = int(total % 60);
        total /= 60;
        hour = int(total % 24);
        total /= 24;
        year = int(total / 365);
        int doy = int(total % 365);
        // Looks for the last month that starts on or before doy, which counts from 0. January
        // starts at 0, so the search always ends on a valid month.
        month = 12;
        while (month > 1 && kDaysBefore[month - 1] > doy) --month;
        day = doy - kDaysBefore[month - 1] + 1;
        return;
    }
    timeadd(&year, &month, &day, &hour, &minute, &second, unsigned(amount), d.tunit);
}

// Copies the DSET pattern and replaces each % token with a part of the date of time t, of the
// start time or of the member name. With a start of January 2020, "a%y4%m2.dat" gives
// "a202001.dat" for t 0. An unknown token makes the whole result empty, which callers take as a
// bad template.
std::string grads_template_name(const tagGRADS_DESCRIPTOR& d, int t, int e) {
    int y, mo, dd, h, mi;
    grads_time(d, t, y, mo, dd, h, mi);
    int hours = 0;
    // The result is in minutes in spite of the variable's name: unit 2 is the minute code used for
    // tunit, and the forecast tokens below divide by 60 to get hours.
    timediff(y, mo, dd, h, mi, 0, d.tyear, d.tmonth, d.tday, d.thour, d.tminute, 0, 2, &hours);
    const int forecast_minutes = hours;
    const std::string pattern = d.dset;
    std::string out;
    char b[32];
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            out += pattern[i];
            continue;
        }
        // Four characters cover the longest token, an "i" followed by a date token or a
        // three-letter forecast token. Near the end of the pattern substr returns fewer.
        std::string tok = pattern.substr(i + 1, 4);
        int iy = d.tyear, im = d.tmonth, id = d.tday, ih = d.thour, in = d.tminute;
        // A leading "i" picks the start time instead of the time of index t: "%iy4" is the year of
        // TDEF. The forecast, member and percent tokens do not accept it.
        bool initial = !tok.empty() && tok[0] == 'i';
        std::string k = initial ? tok.substr(1) : tok;
        int vy = initial ? iy : y, vm = initial ? im : mo, vd = initial ? id : dd,
            vh = initial ? ih : h, vn = initial ? in : mi;
        size_t used = 0;
        // compare stops at the end of k, so a token cut short by the end of the pattern simply
        // does not match.
        auto starts = [&](const char* s) { return k.compare(0, strlen(s), s) == 0; };
        if (starts("y4")) snprintf(b, sizeof b, "%04d", vy), used = 2;
        else if (starts("y2")) snprintf(b, sizeof b, "%02d", vy % 100), used = 2;
        else if (starts("m1")) snprintf(b, sizeof b, "%d", vm), used = 2;
        else if (starts("m2")) snprintf(b, sizeof b, "%02d", vm), used = 2;
        else if (starts("mc")) snprintf(b, sizeof b, "%s", kMonths[vm - 1]), used = 2;
        else if (starts("d1")) snprintf(b, sizeof b, "%d", vd), used = 2;
        else if (starts("d2")) snprintf(b, sizeof b, "%02d", vd), used = 2;
        else if (starts("h1")) snprintf(b, sizeof b, "%d", vh), used = 2;
        else if (starts("h2")) snprintf(b, sizeof b, "%02d", vh), used = 2;
        else if (starts("h3")) snprintf(b, sizeof b, "%03d", vh), used = 2;
        else if (starts("n2")) snprintf(b, sizeof b, "%02d", vn), used = 2;
        else if (!initial && starts("fn2"))
            snprintf(b, sizeof b, "%02d", forecast_minutes), used = 3;
        else if (!initial && starts("fhn"))
            snprintf(b, sizeof b, "%02d%02d", forecast_minutes / 60, forecast_minutes % 60),
                used = 3;
        else if (!initial && starts("f2"))
            snprintf(b, sizeof b, "%02d", forecast_minutes / 60), used = 2;
        else if (!initial && starts("f3"))
            snprintf(b, sizeof b, "%03d", forecast_minutes / 60), used = 2;
        else if (!initial && starts("f4"))
            snprintf(b, sizeof b, "%04d", forecast_minutes / 60), used = 2;
        else if (!initial && starts("e")) {
            // A member index without a name, as with "%e" and no EDEF, ends like an unknown token.
            if (e < 0 || e >= int(d.ens_names.size())) return std::string();
            // The precision of 31 leaves room for the terminator in b, so longer member names are
            // cut.
            snprintf(b, sizeof b, "%.31s", d.ens_names[size_t(e)].c_str());
            used = 1;
        } else if (!initial && starts("%")) snprintf(b, sizeof b, "%%"), used = 1;
        else return std::string();
        out += b;
        // Skips the token's letters and its "i"; the loop's own step covers the percent sign. For
        // "%iy4" that is 2 + 1 here and 1 there, four characters in all.
        i += used + (initial ? 1 : 0);
    }
    return out;
}

// Rebuilds the file list by naming each time of each member in turn. It relies on the times,
// ens_count and ens_names being set, and on failure the list may be partly filled.
int parse_time_template(tagGRADS_DESCRIPTOR* d) {
    d->files.clear();
    const int members = d->ens_count > 0 ? d->ens_count : 1;
    // Without "%e" the members would all produce the same names, so more than one member is
    // refused just below.
    const bool by_member = strstr(d->dset, "%e") != nullptr;
    if (members > 1 && !by_member) {
        reader_message(
            "parse_time_template(): members of a template without %%e are not supported\n");
        return -1;
    }
    // Every file of the template is there and holds a value (4 bytes) for each of its times at
    // least, so that no count of times walks past what the files hold.
    long long bytes = 0, times = 0;
    // Members form the outer loop: the list holds all files of the first member, then those of the
    // second, each in time order.
    for (int e = 0; e < members; ++e)
        for (int t = 0; t < d->nt; ++t) {
            std::string name = grads_template_name(*d, t, by_member ? e : 0);
            if (name.empty()) {
                reader_message("parse_time_template(): bad template %s\n", d->dset);
                return -1;
            }
            // Neighbouring times with the same name share one entry, so daily files with hourly
            // times appear once per day. Only the last entry is compared, so the file is checked
            // on disk once per run of equal names.
            if (d->files.empty() || d->files.back() != name) {
                struct stat st;
                if (stat(name.c_str(), &st) != 0) {
                    reader_message("fail to open file: %s\n", name.c_str());
                    return -1;
                }
                bytes = st.st_size;
                times = 0;
                d->files.push_back(name);
            }
            // times restarts at 0 with each new entry. A file of 12 bytes passes for three times
            // and fails at the fourth.
            if (++times * 4 > bytes) {
                reader_message("parse_time_template(): %s is too short for its times\n",
                               name.c_str());
                return -1;
            }
        }
    return 0;
}

namespace {

// The control file being read: its lines, the line at hand and the entries seen.
struct ControlReader {
    // Used in error messages and as the base for "^" paths.
    const char* path;
    std::vector<std::string> lines;
    // An entry that spans several lines leaves this on the last line it used; the main loop then
    // steps to the next one. Leaving it one further would skip an entry.
    size_t li = 0;
    tagGRADS_DESCRIPTOR* d;
    // Each is set only once its entry has been read without error; finish_descriptor decides which
    // of them are required.
    bool have_x = false, have_y = false, have_z = false, have_t = false, have_vars = false,
         have_dset = false;
};

// The whole file, up to 8 MiB; false when it cannot be opened.
bool read_text(const char* path, std::string& text) {
    // Opened as binary so that CR characters reach split_lines unchanged on every platform.
    FILE* f = fopen(path, "rb");
    if (!f) return false;
    char buffer[8192];
    size_t n;
    // Text past the limit is dropped and the result is still true, so an oversized file is parsed
    // as far as it was read.
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0 && text.size() < (8u << 20))
        text.append(buffer, n);
    fclose(f);
    return true;
}

// The count values of a LEVELS mapping from word from of the line at hand on, over as many
// lines as they take; the line at hand becomes the last one read.
bool read_level_values(ControlReader& r, size_t from, int count, std::vector<double>& out) {
    out.clear();
    // Works on a copy of the line index, which is stored back only when all values are there; on
    // failure the reader stays at the entry.
    size_t l = r.li;
    std::vector<std::string> words = words_of(r.lines[l]);
    size_t k = from;
    while (int(out.size()) < count) {
        // The line is used up, so go on with the next from its first word; blank lines pass
        // through here as well. "ZDEF 3 LEVELS 1000 850" takes its third value from the line
        // below.
        if (k >= words.size()) {
            if (++l >= r.lines.size()) return false;
            words = words_of(r.lines[l]);
            k = 0;
            continue;
        }
        double v;
        // A word that is not a number before the count is reached, such as the next keyword, means
        // that values are missing.
        if (!number(words[k++], v)) return false;
        out.push_back(v);
    }
    r.li = l;
    return true;
}

// FILEHEADER, THEADER (HEADERBYTES), TRAILERBYTES, XYHEADER and CACHESIZE.
int read_byte_count(ControlReader& r, const std::vector<std::string>& w, int ln) {
    tagGRADS_DESCRIPTOR* d = r.d;
    const std::string& key = w[0];
    int v;
    if (w.size() < 2 || !integer(w[1], v) || v < 0) return fail(r.path, "bad byte count", ln);
    // The last branch serves both THEADER and HEADERBYTES, the only other keywords that read_entry
    // sends here.
    if (same(key, "FILEHEADER")) d->file_header = v;
    else if (same(key, "TRAILERBYTES")) d->trailer = v;
    else if (same(key, "XYHEADER")) d->xy_header = v;
    else if (same(key, "CACHESIZE")) d->cache_size = v;
    else d->time_header = v;
    return 0;
}

// PDEF: the projection of the file's grid (1 polar stereographic, 2 Lambert, 3 another).
void read_pdef(tagGRADS_DESCRIPTOR* d, const std::vector<std::string>& w) {
    // Stands for every projection not named below and for a line too short to name one.
    d->pdef_kind = 3;
    if (w.size() > 3) {
        integer(w[1], d->pdef_nx);
        integer(w[2], d->pdef_ny);
        if (same(w[3], "NPS") || same(w[3], "SPS")) d->pdef_kind = 1;
        else if (same(w[3], "LCC") || same(w[3], "LCCR")) d->pdef_kind = 2;
    }
}

// XDEF, YDEF or ZDEF: the axis's size and its LINEAR or LEVELS mapping.
int read_axis(ControlReader& r, const std::vector<std::string>& w, int ln) {
    tagGRADS_DESCRIPTOR* d = r.d;
    // Only XDEF, YDEF and ZDEF arrive here, so the first letter decides, and the final branch of
    // each choice below means Z.
    const char axis = char(toupper((unsigned char)w[0][0]));
    int count;
    if (w.size() < 3 || !integer(w[1], count) || count < 1 || count > 10000000)
        return fail(r.path, "bad axis size", ln);
    const std::string& map = w[2];
    int& mapping = axis == 'X' ? d->xmap : axis == 'Y' ? d->ymap : d->zmap;
    double& start = axis == 'X' ? d->xstart : axis == 'Y' ? d->ystart : d->zstart;
    double& inc = axis == 'X' ? d->xinc : axis == 'Y' ? d->yinc : d->zinc;
    std::vector<double>& values = axis == 'X' ? d->xlevels : axis == 'Y' ? d->ylevels : d->zlevels;
    if (axis == 'Z' && count > 100000) return fail(r.path, "too many levels", ln);
    // Matches by prefix, since a number may follow the word. It is tested first to give a clearer
    // message than the unsupported mapping error at the end.
    if (axis == 'Y' && strncasecmp(map.c_str(), "GAUS", 4) == 0) {
        reader_message("read_control_file error: Gaussian mappings are not supported\n");
        return -1;
    }
    if (same(map, "LINEAR")) {
        if (w.size() < 5 || !number(w[3], start) || !number(w[4], inc))
            return fail(r.path, "bad LINEAR mapping", ln);
        // A zero step would put all points of a horizontal axis in one place. It is accepted for a
        // single point and for levels.
        if (axis != 'Z' && count > 1 && inc == 0) return fail(r.path, "zero increment", ln);
        mapping = 1;
        values.clear();
        // Only Z gets its values listed for a LINEAR mapping, so zlevels is filled under either
        // mapping: start 1000 and step -100 with count 3 give 1000, 900, 800. xlevels and ylevels
        // stay empty unless LEVELS is used.
        for (int i = 0; i < count && axis == 'Z'; ++i) values.push_back(start + i * inc);
    } else if (same(map, "LEVELS")) {
        if (!read_level_values(r, 3, count, values))
            return fail(r.path, "too few LEVELS values", ln);
        mapping = 2;
        // Start and step describe just the first interval of a LEVELS axis: 1000 850 500 gives
        // start 1000 and step -150. Code that needs exact positions has to use the list.
        start = values[0];
        inc = count > 1 ? values[1] - values[0] : 0;
    } else {
        return fail(r.path, "unsupported axis mapping", ln);
    }
    (axis == 'X' ? d->nx : axis == 'Y' ? d->ny : d->nz) = count;
    (axis == 'X' ? r.have_x : axis == 'Y' ? r.have_y : r.have_z) = true;
    return 0;
}

// TDEF: the count of times, the first time and the step.
int read_tdef(ControlReader& r, const std::vector<std::string>& w, int ln) {
    tagGRADS_DESCRIPTOR* d = r.d;
    // The size test comes first because the later ones index up to the fifth word. The two parsers
    // fill the start time and the step as they check them.
    if (w.size() < 5 || !integer(w[1], d->nt) || d->nt < 1 || d->nt > 10000000 ||
        !same(w[2], "LINEAR") || !parse_start_time(w[3], *d) || !parse_increment(w[4], *d))
        return fail(r.path, "bad TDEF", ln);
    // Caps the distance from the first to the last time, which grads_time later converts to
    // unsigned. 10000000 times with a step of 300 would exceed it.
    if ((long long)(d->nt - 1) * d->tinc > 2147483647LL)
        return fail(r.path, "TDEF spans too long", ln);
    r.have_t = true;
    return 0;
}

// EDEF: the ensemble members' names, on its line or one a line until ENDEDEF.
int read_edef(ControlReader& r, const std::vector<std::string>& w, int ln) {
    tagGRADS_DESCRIPTOR* d = r.d;
    int count;
    if (w.size() < 3 && !(w.size() == 2 && integer(w[1], count)))
        return fail(r.path, "bad EDEF", ln);
    // Reads the count again because the test above skips it when the line has three or more words.
    if (!integer(w[1], count) || count > 100000) return fail(r.path, "bad EDEF", ln);
    if (count < 1) return 0;
    d->ens_names.clear();
    // Both "EDEF 2 NAMES a b" and "EDEF 2 a b" are accepted; they differ only in where the names
    // begin.
    if (w.size() >= 3 && same(w[2], "NAMES")) {
        for (size_t i = 3; i < w.size(); ++i) d->ens_names.push_back(w[i]);
    } else if (w.size() >= 3) {
        for (size_t i = 2; i < w.size(); ++i) d->ens_names.push_back(w[i]);
    } else {
        // Takes the first word of each line and ignores the rest. It stops on the ENDEDEF line
        // itself, or at the end of the file.
        while (++r.li < r.lines.size()) {
            std::vector<std::string> m = words_of(r.lines[r.li]);
            if (m.empty()) continue;
            if (same(m[0], "ENDEDEF")) break;
            d->ens_names.push_back(m[0]);
        }
    }
    if (int(d->ens_names.size()) != count)
        return fail(r.path, "EDEF names do not match its count", ln);
    d->ens_count = count;
    return 0;
}

// VARS: the count, then one variable a line.
int read_vars(ControlReader& r, const std::vector<std::string>& w, int ln) {
    tagGRADS_DESCRIPTOR* d = r.d;
    int count;
    if (w.size() < 2 || !integer(w[1], count) || count < 1 || count > 100000)
        return fail(r.path, "bad VARS", ln);
    // A later VARS entry replaces the list of an earlier one.
    d->vars.clear();
    // parse_grads_variable appends to the list, so its size is the progress; blank and "*" lines
    // leave it unchanged and do not count.
    while (int(d->vars.size()) < count) {
        if (++r.li >= r.lines.size()) return fail(r.path, "fewer variables than VARS says", ln);
        std::vector<std::string> v = words_of(r.lines[r.li]);
        if (v.empty() || v[0][0] == '*') continue;
        // ENDVARS here comes before the promised count is reached. The error names the variable's
        // own line, not that of the VARS entry.
        if (same(v[0], "ENDVARS") || !parse_grads_variable(r.lines[r.li].c_str(), d))
            return fail(r.path, "bad variable line", int(r.li) + 1);
    }
    d->var_count = count;
    r.have_vars = true;
    return 0;
}

// The entry on the line at hand (which may read on over the lines that follow it).
int read_entry(ControlReader& r, const std::vector<std::string>& w) {
    tagGRADS_DESCRIPTOR* d = r.d;
    const std::string& line = r.lines[r.li];
    // Taken before a reader moves the line index, so errors in a long entry point to its first
    // line.
    const int ln = int(r.li) + 1;
    const std::string& key = w[0];
    if (same(key, "DSET")) {
        if (w.size() < 2 || !resolve_path(r.path, w[1], d->dset, sizeof d->dset, true))
            return fail(r.path, "bad DSET", ln);
        r.have_dset = true;
    } else if (same(key, "DTYPE")) {
        if (w.size() < 2) return fail(r.path, "bad DTYPE", ln);
        // The position plus 2 is the dtype code: "bufr" is 2, "station" is 8. A name outside the
        // list leaves dtype as it was.
        const char* types[] = {"bufr", "grib", "grib2", "hdfsds", "hdf5_grid", "netcdf", "station"};
        for (int i = 0; i < 7; ++i)
            if (same(w[1], types[i])) d->dtype = i + 2;
    } else if (same(key, "INDEX") || same(key, "STNMAP")) {
        // out is a plain pointer, so sizeof cannot give the buffer's length: the 260 passed below
        // has to match both path arrays in the header.
        char* out = same(key, "INDEX") ? d->index_path : d->stnmap_path;
        if (w.size() < 2 || !resolve_path(r.path, w[1], out, 260, false))
            return fail(r.path, "bad path", ln);
    } else if (same(key, "TITLE")) {
        snprintf(d->title, sizeof d->title, "%s", rest_after(line, 1).c_str());
    } else if (same(key, "UNDEF")) {
        double v;
        if (w.size() < 2 || !number(w[1], v)) return fail(r.path, "bad UNDEF", ln);
        // Clamped first, because converting a double beyond the float range is undefined: 1e300
        // becomes FLT_MAX.
        d->undef = float(std::fmax(-FLT_MAX, std::fmin(FLT_MAX, v)));
        snprintf(d->undef_name, sizeof d->undef_name, "%s", w.size() > 2 ? w[2].c_str() : "");
    } else if (same(key, "FILEHEADER") || same(key, "THEADER") || same(key, "HEADERBYTES") ||
               same(key, "TRAILERBYTES") || same(key, "XYHEADER") || same(key, "CACHESIZE")) {
        return read_byte_count(r, w, ln);
    } else if (same(key, "OPTIONS")) {
        // The position is the bit number of the GRADS_ flag: "template" at index 3 gives 0x08.
        // Reordering the names would change the flags' meaning. Options add up over several lines,
        // and unknown words are ignored.
        const char* names[] = {
            "pascals",          "yrev",        "zrev",       "template",      "sequential",
            "365_day_calendar", "byteswapped", "big_endian", "little_endian", "cray_32bit_ieee"};
        for (size_t i = 1; i < w.size(); ++i)
            for (int k = 0; k < 10; ++k)
                if (same(w[i], names[k])) d->options |= 1 << k;
    } else if (same(key, "PDEF")) {
        read_pdef(d, w);
    } else if (same(key, "XDEF") || same(key, "YDEF") || same(key, "ZDEF")) {
        return read_axis(r, w, ln);
    } else if (same(key, "TDEF")) {
        return read_tdef(r, w, ln);
    } else if (same(key, "EDEF")) {
        return read_edef(r, w, ln);
    } else if (same(key, "VARS")) {
        return read_vars(r, w, ln);
    }
    // CHSUB, VECTORPAIRS, UNPACK, ENDVARS, XVAR and the other words change nothing here.
    return 0;
}

// After the last line: the entries every descriptor needs, a single level without ZDEF, the
// variables' levels within it, and the data files.
int finish_descriptor(const ControlReader& r) {
    tagGRADS_DESCRIPTOR* d = r.d;
    const int last = int(r.lines.size());
    if (!r.have_dset || !r.have_x || !r.have_y || !r.have_t || !r.have_vars)
        return fail(r.path, "DSET, XDEF, YDEF, TDEF or VARS missing", last);
    if (!r.have_z) {
        // Acts like a ZDEF with one LEVELS value of 0, so zlevels has nz values here too.
        d->nz = 1;
        d->zmap = 2;
        d->zlevels.assign(1, 0.0);
    }
    // Surface fields have 0 levels and pass.
    for (const tagGRADS_VAR& v : d->vars)
        if (v.levels > d->nz) return fail(r.path, "a variable has more levels than ZDEF", last);
    if (d->options & GRADS_TEMPLATE) {
        // Has to wait until here, as it uses the times, step and members, whose entries may come
        // in any order.
        if (parse_time_template(d) != 0) return -1;
    } else {
        d->files.assign(1, d->dset);
    }
    return 0;
}

}  // namespace

// On return code 1 the descriptor keeps its former content, since the text is read before the
// reset. After -1 it holds whatever was read up to the error.
int read_control_file(const char* path, tagGRADS_DESCRIPTOR* d) {
    std::string text;
    if (!read_text(path, text)) {
        reader_message("fail to open file: %s\n", path);
        return 1;
    }
    *d = tagGRADS_DESCRIPTOR();
    if (strlen(path) >= sizeof d->ctl_path) return fail(path, "path too long", 0);
    snprintf(d->ctl_path, sizeof d->ctl_path, "%s", path);
    // The braces fill path, lines, li and d in the order of their declaration, and the flags keep
    // their false defaults.
    ControlReader r{path, split_lines(text), 0, d};
    for (; r.li < r.lines.size(); ++r.li) {
        const std::vector<std::string> w = words_of(r.lines[r.li]);
        // The empty test has to come first, as w[0] does not exist on a blank line. Lines that
        // begin with "@" are skipped like comments.
        if (w.empty() || w[0][0] == '*' || w[0][0] == '@') continue;
        if (const int result = read_entry(r, w)) return result;
    }
    return finish_descriptor(r);
}
