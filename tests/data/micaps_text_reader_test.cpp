/*
 * Checks the text reader that splits weather files into words and numbers however their lines end
 * or wrap. Most tests load a text from memory, read it in file order and compare values, line
 * numbers and error texts. The reader keeps its position between calls, and a token that is no
 * number is used up as well, so the calls have to follow the order of the text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/micapsTextReader.h"

namespace {

// Tests that pass a literal go on reading after the string made from it is gone, so they depend on
// openBuffer() not going back to the caller's memory.
micapsTextReader& open_text(micapsTextReader& in, const std::string& text) {
    EXPECT_EQ(in.openBuffer(text.data(), text.size()), 0);
    return in;
}

}  // namespace

TEST(MicapsTextReader, LineEndsTabsAndWrappingReadAlike) {
    // All five must give the same type, description and three numbers. In the last one the blank
    // after the byte order mark also ends the hex escape, which would otherwise take in the d of
    // diamond as one more digit.
    const char* variants[] = {
        "diamond 4 desc\n1 2.5\n-3\n",          // LF
        "diamond 4 desc\r\n1\t2.5 \r\n-3",      // CRLF, tab, no final line end
        "diamond 4 desc\r\r\n1 2.5\r\r\n-3\t",  // CR CR LF, trailing tab
        "diamond\n4\ndesc 1\n\n\n2.5 -3\r",     // arbitrary wrapping, lone CR
        "\xEF\xBB\xBF diamond 4 desc 1 2.5 -3"  // byte order mark, one line
    };
    for (const char* text : variants) {
        micapsTextReader in;
        open_text(in, text);
        int type = 0, a = 0;
        char desc[16];
        double b = 0, c = 0;
        ASSERT_EQ(in.readHeader(type, desc, sizeof desc), 0) << text;
        EXPECT_EQ(type, 4);
        EXPECT_STREQ(desc, "desc");
        // && goes from left to right and stops at the first failure, so errorText() tells of the
        // number that failed.
        ASSERT_TRUE(in.readInt(a) && in.readDouble(b) && in.readDouble(c)) << in.errorText();
        EXPECT_EQ(a, 1);
        EXPECT_EQ(b, 2.5);
        EXPECT_EQ(c, -3);
        // Tabs and line ends after the last number must not count as further content.
        EXPECT_TRUE(in.atEnd());
    }
}

TEST(MicapsTextReader, CountsLinesOnceForCrCrLf) {
    micapsTextReader in;
    open_text(in, "a\r\r\nb\r\nc\rd\ne");
    char w[4];
    int lines[5];
    for (int& line : lines) {
        ASSERT_TRUE(in.readWord(w, sizeof w));
        // Asked right after a word, line() still gives the line of that word and not of the next
        // one.
        line = in.line();
    }
    EXPECT_EQ(lines[0], 1);
    EXPECT_EQ(lines[1], 2);
    EXPECT_EQ(lines[2], 3);
    EXPECT_EQ(lines[3], 4);
    EXPECT_EQ(lines[4], 5);
}

TEST(MicapsTextReader, NumbersAreStrictAndLocaleFree) {
    struct Case {
        // 036 is decimal 36, not octal 30. readInt() also takes 1.0 and 850. because they are
        // whole, but neither -.5 nor 99999999999, which int cannot hold.
        const char* token;
        bool is_double;
        double value;
        bool is_int;
        int int_value;
    } cases[] = {
        {"036", true, 36, true, 36},
        {"+5", true, 5, true, 5},
        {"1.0", true, 1, true, 1},
        {"850.", true, 850, true, 850},
        {"-.5", true, -0.5, false, 0},
        {"1e-05", true, 1e-5, false, 0},
        {"9999", true, 9999, true, 9999},
        {"1,5", false, 0, false, 0},
        {"12abc", false, 0, false, 0},
        {"nan", false, 0, false, 0},
        {"inf", false, 0, false, 0},
        {"1e999", false, 0, false, 0},
        {"-", false, 0, false, 0},
        {"++1", false, 0, false, 0},
        {"99999999999", true, 99999999999.0, false, 0},
    };
    for (const Case& c : cases) {
        micapsTextReader in;
        // The token stands twice because reading uses it up: readDouble() gets the first copy and
        // readInt() the second.
        std::string text = std::string(c.token) + " " + c.token;
        open_text(in, text);
        double d = -1;
        int i = -1;
        EXPECT_EQ(in.readDouble(d), c.is_double) << c.token;
        if (c.is_double) {
            EXPECT_EQ(d, c.value) << c.token;
        }
        EXPECT_EQ(in.readInt(i), c.is_int) << c.token;
        if (c.is_int) {
            EXPECT_EQ(i, c.int_value) << c.token;
        }
    }
}

TEST(MicapsTextReader, GbkTextIsKeptAndCutAtWholeCharacters) {
    // "温度场" in GBK: C8 C2 B6 C8 B3 A1
    std::string gbk = "\xC8\xC2\xB6\xC8\xB3\xA1";
    micapsTextReader in;
    open_text(in, "diamond 4 " + gbk + "\n" + gbk + " " + gbk);
    int type;
    char desc[128];
    ASSERT_EQ(in.readHeader(type, desc, sizeof desc), 0);
    EXPECT_EQ(std::string(desc), gbk);
    char small[6];  // room for 5 bytes: two whole characters
    // The fifth byte would be half of the third character, so the cut falls back to four. The rest
    // of the token is dropped, and the next read starts at the following word.
    ASSERT_TRUE(in.readText(small, sizeof small));
    EXPECT_EQ(std::string(small), gbk.substr(0, 4));
    EXPECT_FALSE(in.readWord(small, sizeof small));  // too long for a word: an error
    EXPECT_NE(std::string(in.errorText()).find("too long"), std::string::npos);
}

TEST(MicapsTextReader, DescriptionWithBlanksJoinsWordsUpToTheFirstNumber) {
    micapsTextReader in;
    // 24h begins with digits but is no number, so it stays in the description. 15 ends the
    // description and must be left unread, as the year is taken from it next.
    open_text(in, "diamond 3 24h rain total 15 1 21\n");
    int type, year;
    char desc[128];
    ASSERT_EQ(in.readHeader(type, desc, sizeof desc), 0);
    EXPECT_STREQ(desc, "24h rain total");
    ASSERT_TRUE(in.readInt(year));
    EXPECT_EQ(year, 15);
}

TEST(MicapsTextReader, HeaderErrorsAreTold) {
    struct Case {
        const char* text;
        // -1 means the text ended before the header was complete, -2 that a word is there but
        // wrong. The first word has to match as a whole, so diamonds is refused.
        int result;
        const char* reason;
    } cases[] = {
        {"", -1, "empty file"},
        {"diamonds 4 x", -2, "first word"},
        {"diamond x y", -2, "type is not a number"},
        {"diamond", -1, "no type"},
        {"diamond 4", -1, "no description"},
    };
    for (const Case& c : cases) {
        micapsTextReader in;
        open_text(in, c.text);
        int type;
        char desc[16];
        EXPECT_EQ(in.readHeader(type, desc, sizeof desc), c.result) << c.text;
        EXPECT_NE(std::string(in.errorText()).find(c.reason), std::string::npos)
            << c.text << ": " << in.errorText();
    }
}

TEST(MicapsTextReader, ErrorsNameTheLineAndToken) {
    micapsTextReader in;
    open_text(in, "1 2\n3 x4\n");
    double v[4];
    // Returns how many numbers were stored before the failure. x4 is used up by it, so the next
    // read meets the end of the file and not x4 again.
    EXPECT_EQ(in.readDoubles(v, 4), 3u);
    EXPECT_STREQ(in.errorText(), "line 2: not a number: \"x4\"");
    EXPECT_FALSE(in.readDouble(v[0]));
    EXPECT_NE(std::string(in.errorText()).find("end of file"), std::string::npos);
}

TEST(MicapsTextReader, OpenReportsMissingFiles) {
    micapsTextReader in;
    EXPECT_EQ(in.open("/nonexistent/dir/file.000"), -1);
    EXPECT_STREQ(in.errorText(), "cannot open the file");
}
