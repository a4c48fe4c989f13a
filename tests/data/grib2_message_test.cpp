// GCC 12 sees copies and edits of the message vectors below through its size-0 empty state
// and warns of overflows that cannot happen (every vector here holds a whole message).
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data/grib2/grib2_message.h"
#include "grib2_fake_field.h"
#include "grib2_oracle_support.h"

using namespace grib2;

namespace {

typedef std::vector<unsigned char> Bytes;

// A message with three fields: the second repeats sections 4-7, the third 4-7 with bitmap 254.
Bytes three_field_message(bool first_bitmap_254 = false) {
    FakeField f;
    f.resize(6, 7);
    f.u8(6, 6, first_bitmap_254 ? 254 : 0);
    Bytes m = fake_message(f);
    // The end marker comes off so that more sections can follow, and goes back on after the last
    // one.
    m.resize(m.size() - 4);
    Bytes repeat;
    // Copied while section 6 is still 7 octets long, so the second field has a section 6 with the
    // same indicator as the first.
    for (int n = 4; n <= 7; n++) repeat.insert(repeat.end(), f.s[n].begin(), f.s[n].end());
    m.insert(m.end(), repeat.begin(), repeat.end());
    // Shrinking section 6 drops its bitmap octet, since indicator 254 only refers back to an
    // earlier bitmap.
    f.resize(6, 6);
    f.u8(6, 6, 254);
    for (int n = 4; n <= 7; n++) m.insert(m.end(), f.s[n].begin(), f.s[n].end());
    m.insert(m.end(), {'7', '7', '7', '7'});
    // fake_message stored the length of one field, 180. The whole message has 176 + 67 + 66 + 4 =
    // 313 octets, so m[14] becomes 1 and m[15] becomes 57.
    for (int i = 0; i < 8; i++)
        m[size_t(8 + i)] = static_cast<unsigned char>(uint64_t(m.size()) >> (56 - 8 * i));
    return m;
}

// A name used again replaces the earlier file, which the loop over damaged messages relies on.
std::string write_file(const std::string& name, const Bytes& bytes) {
    std::string path = scratch_dir() + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return path;
}

// Offsets of the messages found in the file.
std::vector<long> message_offsets(const std::string& path, std::string* errors = nullptr) {
    std::vector<long> found;
    FILE* f = fopen(path.c_str(), "rb");
    long pos = 0, len = 0;
    int fields = 0;
    if (errors) testing::internal::CaptureStderr();
    // pos goes in as the place to search from and comes back as the start of the message found, so
    // it must move on by len before the next call.
    while (rd_grib2_msg(f, &pos, &len, &fields)) {
        found.push_back(pos);
        pos += len;
    }
    if (errors) *errors = testing::internal::GetCapturedStderr();
    fclose(f);
    return found;
}

}  // namespace

TEST(Grib2Message, SearchSkipsGarbageAndEditionOneAndCrossesBlocks) {
    FakeField f;
    Bytes one = fake_message(f);
    // Octet 8, the edition, is 1 here. Two copies go into the file so that a repeated warning
    // would show.
    Bytes grib1 = {'G', 'R', 'I', 'B', 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Bytes file(2040, 'x');  // the first "GRIB" starts 8 octets before the end of a 2048-octet block
    file.reserve(file.size() + one.size() + 2 * grib1.size() +
                 3);  // GCC 12 misreads the growth as overflow
    file.insert(file.end(), one.begin(), one.end());
    file.insert(file.end(), grib1.begin(), grib1.end());
    file.insert(file.end(), grib1.begin(), grib1.end());
    // Taken before the three filler octets go in: 2040 + 179 + 18 + 18 = 2255, plus 3 gives 2258.
    long second = long(file.size()) + 3;
    file.push_back('a');
    file.push_back('b');
    file.push_back('c');
    file.insert(file.end(), one.begin(), one.end());
    std::string errors;
    std::vector<long> offsets = message_offsets(write_file("search.grb", file), &errors);
    EXPECT_EQ(offsets, (std::vector<long>{2040, second}));
    // The warning is printed once per process; another test may have printed it already.
    EXPECT_EQ(errors.find("grib1 message ignored"), errors.rfind("grib1 message ignored"));
}

TEST(Grib2Message, ThreeFieldsInheritSectionsAndBitmap) {
    std::string path = write_file("three.grb", three_field_message());
    FILE* file = fopen(path.c_str(), "rb");
    long pos = 0, len = 0;
    int fields = 0;
    ASSERT_NE(rd_grib2_msg(file, &pos, &len, &fields), nullptr);
    // Parsing takes only sec and works on the message already read, so the file can be closed
    // first.
    fclose(file);
    EXPECT_EQ(fields, 3);
    Sections sec = {};
    ASSERT_EQ(parse_1st_msg(sec), 0);
    unsigned char* bitmap = sec[6];
    unsigned char* grid = sec[3];
    // Octet 6 of section 6 is the bitmap indicator; 0 means the bitmap follows in the section
    // itself.
    EXPECT_EQ(bitmap[5], 0);
    ASSERT_EQ(parse_next_msg(sec), 0);
    // Only sections 4-7 were repeated, so the grid pointer must stay the same while the bitmap
    // pointer moves to the second copy.
    EXPECT_EQ(sec[3], grid);
    EXPECT_NE(sec[6], bitmap);
    // The second field's bitmap becomes the reference, so that falling back to the first one would
    // fail the next check.
    bitmap = sec[6];
    ASSERT_EQ(parse_next_msg(sec), 0);
    EXPECT_EQ(sec[6], bitmap) << "254 takes the last bitmap defined before it";
    EXPECT_EQ(parse_next_msg(sec), 1);
}

TEST(Grib2Message, FirstFieldWithBitmap254IsAnError) {
    // All three fields carry 254 here, so the first has no earlier bitmap to take. Reading still
    // succeeds, and the error appears only when the sections are parsed.
    std::string path = write_file("b254.grb", three_field_message(true));
    FILE* file = fopen(path.c_str(), "rb");
    long pos = 0, len = 0;
    int fields = 0;
    ASSERT_NE(rd_grib2_msg(file, &pos, &len, &fields), nullptr);
    fclose(file);
    Sections sec = {};
    testing::internal::CaptureStderr();
    EXPECT_EQ(parse_1st_msg(sec), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("table 6.0=254"), std::string::npos);
}

TEST(Grib2Message, DamagedMessagesAreReportedAndSkipped) {
    FakeField f;
    Bytes good = fake_message(f);
    struct Case {
        const char* name;
        Bytes bytes;
        const char* error;
        size_t messages;
    };
    Bytes truncated = good;
    // Cuts off the end marker, section 7 and one octet of section 6, while the header still
    // declares 179 octets.
    truncated.resize(good.size() - 10);
    Bytes no_end = good;
    no_end[no_end.size() - 1] = 'x';
    Bytes short_length = good;  // declared length below the smallest message
    short_length[15] = 12;
    Bytes bad_section = good;  // section 1 claims to run past the end section
    // Section 1 starts at index 16, so this is the low octet of its length: 16 + 255 = 271, past
    // the 179 octets of the message.
    bad_section[16 + 3] = 0xff;
    Bytes zero_section = good;
    // With length 0, stepping from section to section by length would make no progress.
    zero_section[16 + 3] = 0;
    std::vector<Case> cases = {
        {"truncated last message", truncated, "rd_grib2_msg, read outside of file, bad grib file",
         0},
        {"missing 7777", no_end, "missing end section ('7777')", 0},
        {"length below 20", short_length, "", 0},
        {"section beyond the message", bad_section, "bad grib format", 0},
        {"section of length 0", zero_section, "bad grib format", 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = c.bytes;
        // The truncated message must stay last in the file, because octets after it would fill the
        // 10 that are missing. The other cases keep the full 179 octets and are followed by a good
        // message that the search must still find.
        if (c.bytes.size() != truncated.size()) file.insert(file.end(), good.begin(), good.end());
        std::string errors;
        std::vector<long> offsets = message_offsets(write_file("damaged.grb", file), &errors);
        EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
        size_t expected = c.bytes.size() == truncated.size() ? 0 : 1;
        EXPECT_EQ(offsets.size(), expected);
        if (expected) {
            // The one offset must be that of the good message, 179, not that of the damaged one
            // before it.
            EXPECT_EQ(offsets[0], long(c.bytes.size()));
        }
    }
}

// Messages are read whole wherever they start in the file, also when the buffer must grow
// for them (the second message is larger than the first).
TEST(Grib2Message, MessagesAreReadWholeAtEveryOffset) {
    // At 4090 the 16-octet section 0 straddles octet 4096, a multiple of the 2048-octet block.
    for (size_t prefix : {size_t(0), size_t(9), size_t(4090), size_t(6000)}) {
        Bytes file(prefix, 'x');
        std::vector<Bytes> messages;
        for (unsigned data_octets : {70000u, 140000u}) {
            FakeField f;
            f.resize(7, 5 + data_octets);
            // Neighbouring octets differ by 7 modulo 256, so a copy shifted by one octet would not
            // match, and "GRIB" cannot occur in the data ('G' to 'R' is 11).
            for (unsigned i = 0; i < data_octets; i++)
                f.s[7][5 + i] = static_cast<unsigned char>(i * 7 + prefix);
            messages.push_back(fake_message(f));
            file.insert(file.end(), messages.back().begin(), messages.back().end());
            file.insert(file.end(), 3, 'y');
        }
        FILE* in = fopen(write_file("offsets.grb", file).c_str(), "rb");
        long pos = 0, len = 0;
        int fields = 0;
        for (const Bytes& expected : messages) {
            unsigned char* message = rd_grib2_msg(in, &pos, &len, &fields);
            ASSERT_TRUE(message) << "prefix " << prefix;
            ASSERT_EQ(len, long(expected.size()));
            // Compared before the next call, which may reuse or enlarge the buffer.
            EXPECT_EQ(Bytes(message, message + len), expected) << "prefix " << prefix;
            pos += len;
        }
        fclose(in);
    }
}
