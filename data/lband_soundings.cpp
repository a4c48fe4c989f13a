/*
 * Reads L-band sample blocks one after another and gathers consecutive blocks with the same
 * station number into one record. A block is a 13-line key followed by one sample, and the first
 * block alone settles whether the whole file is read as second or as minute samples. The key and
 * sample functions pull lines in file order from one shared reader, so a failed try leaves it
 * inside the block and the caller has to seek back before trying another layout. Extra tokens on a
 * line are ignored, while too few fail the block.
 */
#include <cstdio>
#include <cstring>
#include <vector>

#include "data/lband_soundings.h"
#include "data/lband_text.h"
#include "data/micapsTextReader.h"
#include "util/mReaderMessage.h"

using lband_text::copy;
using lband_text::line;
using lband_text::number;
using lband_text::numbers;
using lband_text::truncated;

namespace {

typedef std::vector<std::string> Tokens;

// Which values of key lines 6 (after the altitude) to 13 are integers.
const char* const kKeyIntegers[8] = {"iiiif",  "fiffff", "ffffff", "ffffii",
                                     "ifffff", "ffffii", "iiiiii", "fffii"};

bool read_key(micapsTextReader& in, LBandSoundingsKey& k) {
    Tokens t;
    // The two slots that the loop below leaves unset, numbers[0][5] and numbers[7][5], stay 0
    // through this.
    memset(&k, 0, sizeof k);
    if (!line(in, t, 2)) return false;
    copy(k.file_kind, sizeof k.file_kind, t[0]);
    copy(k.file_version, sizeof k.file_version, t[1]);
    if (!line(in, t, 7)) return false;
    copy(k.l2_0, sizeof k.l2_0, t[0]);
    copy(k.l2_1, sizeof k.l2_1, t[1]);
    copy(k.year, sizeof k.year, t[2]);
    copy(k.month, sizeof k.month, t[3]);
    copy(k.day, sizeof k.day, t[4]);
    copy(k.hour, sizeof k.hour, t[5]);
    copy(k.l2_6, sizeof k.l2_6, t[6]);
    if (!line(in, t, 3)) return false;
    copy(k.l3_0, sizeof k.l3_0, t[0]);
    copy(k.l3_1, sizeof k.l3_1, t[1]);
    copy(k.l3_2, sizeof k.l3_2, t[2]);
    if (!line(in, t, 2)) return false;
    copy(k.l4_0, sizeof k.l4_0, t[0]);
    copy(k.l4_1, sizeof k.l4_1, t[1]);
    float v[6];
    if (!line(in, t, 5) || !numbers(t, 1, 4, v)) return false;
    copy(k.l5_0, sizeof k.l5_0, t[0]);
    k.l5_1 = truncated(v[0]);
    k.station_id = truncated(v[1]);
    k.latitude = v[2];
    k.longitude = v[3];
    for (int row = 0; row < 8; ++row) {
        const size_t count = row == 7 ? 5 : 6;
        if (!line(in, t, count) || !numbers(t, 0, count, v)) return false;
        size_t from = 0;
        if (row == 0) {
            k.altitude = v[0];
            from = 1;
        }
        for (size_t i = from; i < count; ++i) {
            const size_t j = i - from;
            k.numbers[row][j] = kKeyIntegers[row][j] == 'i' ? float(truncated(v[i])) : v[i];
        }
    }
    return true;
}

// Takes four lines of at least 4, 6, 6 and 12 tokens; the minute layout has three, of 4, 6 and 12.
bool read_second(micapsTextReader& in, LBandSoundingsSecondElement& e) {
    Tokens t;
    float v[12];
    memset(&e, 0, sizeof e);
    if (!line(in, t, 4)) return false;
    copy(e.l1_0, sizeof e.l1_0, t[0]);
    copy(e.l1_1, sizeof e.l1_1, t[1]);
    copy(e.l1_2, sizeof e.l1_2, t[2]);
    copy(e.l1_3, sizeof e.l1_3, t[3]);
    if (!line(in, t, 6) || !numbers(t, 1, 5, v)) return false;
    copy(e.l2_0, sizeof e.l2_0, t[0]);
    e.l2_1 = truncated(v[0]);
    e.temperature = v[1];
    e.pressure = v[2];
    e.humidity = v[3];
    e.l2_5 = v[4];
    if (!line(in, t, 6) || !numbers(t, 0, 6, v)) return false;
    for (int i = 0; i < 4; ++i) e.l3[i] = v[i];
    e.wind_dir = v[4];
    e.wind_speed = v[5];
    if (!line(in, t, 12) || !numbers(t, 0, 12, v)) return false;
    e.height = v[0];
    for (int i = 0; i < 11; ++i) e.flags[i] = uint8_t(truncated(v[i + 1]));
    return true;
}

bool read_minute(micapsTextReader& in, LBandSoundingsMinuteElement& e) {
    Tokens t;
    float v[12];
    memset(&e, 0, sizeof e);
    if (!line(in, t, 4)) return false;
    copy(e.l1_0, sizeof e.l1_0, t[0]);
    copy(e.l1_1, sizeof e.l1_1, t[1]);
    copy(e.l1_2, sizeof e.l1_2, t[2]);
    copy(e.l1_3, sizeof e.l1_3, t[3]);
    if (!line(in, t, 6) || !numbers(t, 1, 5, v)) return false;
    copy(e.l2_0, sizeof e.l2_0, t[0]);
    e.l2_1 = truncated(v[0]);
    e.temperature = v[1];
    e.pressure = v[2];
    e.humidity = v[3];
    e.wind_dir = v[4];
    if (!line(in, t, 12) || !numbers(t, 0, 12, v)) return false;
    e.wind_speed = v[0];
    e.height = v[1];
    e.l3_2 = v[2];
    e.l3_3 = v[3];
    for (int i = 0; i < 8; ++i) e.flags[i] = uint8_t(truncated(v[i + 4]));
    return true;
}

// Both halves of the sample are zeroed first, so the one that mode does not select reads as zeros.
bool read_block(micapsTextReader& in, int mode, LBandSoundingsKey& key,
                LBandSoundingsSample& sample) {
    memset(&sample, 0, sizeof sample);
    if (!read_key(in, key)) return false;
    return mode == 1 ? read_second(in, sample.second) : read_minute(in, sample.minute);
}

// Says what a block at `from` that the end of the file cut leaves out, when it was begun.
void say_when_cut(micapsTextReader& in, size_t from, const char* path, size_t soundings) {
    in.seek(from);
    // atEnd() passes over separators, so blank lines after the last block are not taken for a
    // begun one.
    if (in.atEnd()) return;
    reader_left_out("read_lbandsoundings(): %s: %zu soundings: the file ends within a block\n",
                    path, soundings);
}

}  // namespace

bool lband_file_begins_with_key(const char* path) {
    micapsTextReader in;
    LBandSoundingsKey key;
    return lband_text::open_head(path, in) && read_key(in, key);
}

int read_lbandsoundings(const char* path, LBandSoundings& s) {
    micapsTextReader in;
    if (!path || in.open(path) != 0) {
        reader_message("Fail to open file %s.\n", path ? path : "(null)");
        return -1;
    }
    // Not assumed to be 0, since open() steps over a byte order mark.
    const size_t start = in.offset();
    s.mode = 0;
    s.records.clear();
    LBandSoundingsKey key;
    LBandSoundingsSample sample;
    if (!read_key(in, key)) {
        reader_message("read_lbandsoundings(): %s: no data key at the start\n", path);
        return -1;
    }
    // On minute data the fourth line read here is the first key line of the next block; if that
    // holds fewer than 12 tokens, the try fails.
    if (read_second(in, sample.second)) {
        s.mode = 1;
    } else {
        // The failed try has also used up the key, so the minute try starts again from it.
        in.seek(start);
        if (!read_key(in, key) || !read_minute(in, sample.minute)) {
            reader_message("read_lbandsoundings(): %s: neither second nor minute samples\n", path);
            return -1;
        }
        s.mode = 2;
    }
    // The first block was read only to find the mode; the loop reads it again to store it.
    in.seek(start);
    LBandSoundingsRecord current;
    bool open_record = false;
    for (;;) {
        const size_t block = in.offset();
        if (!read_block(in, s.mode, key, sample)) {
            // A block cut short by the end of the file ends the file.
            if (in.atEnd()) {
                say_when_cut(in, block, path, s.records.size() + open_record);
                break;
            }
            reader_message("read_lbandsoundings(): %s: unreadable block near line %d\n", path,
                           in.line());
            // Soundings read so far are kept in s even though the call fails.
            if (open_record) s.records.push_back(std::move(current));
            return -1;
        }
        // Compared with the first block of the open record, whose key the record keeps; stations
        // A, B, A in turn give three records.
        if (open_record && key.station_id != current.key.station_id) {
            s.records.push_back(std::move(current));
            current = LBandSoundingsRecord();
            open_record = false;
        }
        if (!open_record) {
            current.key = key;
            open_record = true;
        }
        current.samples.push_back(sample);
    }
    // No change of station follows the last sounding, so it is closed here.
    if (open_record) s.records.push_back(std::move(current));
    return 0;
}
