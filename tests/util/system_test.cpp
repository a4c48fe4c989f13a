/*
 * Tests the services around the operating system and text encodings: memory figures, starting an
 * external program, conversion of byte strings to wide strings, and an XOR cipher with its
 * configurable key. The launch test goes through a real script that records what it received, as
 * the started program runs apart from the test. The converters hand back allocated strings that
 * the caller frees, and the cipher works in place. The key setting is shared by the whole process,
 * so its test ends by restoring the default.
 */
#include "util/mCipher.h"
#include "util/mSystem.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

TEST(Memory, FiguresArePlausible) {
    uint64_t physical = mGetTotalPhysicalMemory();
    EXPECT_GT(physical, 64ull << 20);
    EXPECT_EQ(physical, uint64_t(sysconf(_SC_PHYS_PAGES)) * uint64_t(sysconf(_SC_PAGESIZE)));
    EXPECT_GT(mGetTotalVirtualMemory(), 0u);
    uint64_t own = mGetUsedVirtualMemoryByCurrentProcess();
    EXPECT_GT(own, 1ull << 20);
    // Allocating and touching memory grows the virtual size.
    const size_t extra = 64u << 20;
    char* block = static_cast<char*>(malloc(extra));
    ASSERT_NE(block, nullptr);
    EXPECT_GE(mGetUsedVirtualMemoryByCurrentProcess(), own + extra / 2);
    free(block);
    // Swap may be absent; the figure is then 0, never an error value.
    EXPECT_LT(mGetUsedVirtualMemoryByAll(), 1ull << 50);
}

TEST(Launch, DocumentReachesTheProgramAsOneArgumentWithoutAShell) {
    QTemporaryDir dir;
    QString script = dir.filePath("viewer.sh");
    QString out = dir.filePath("viewer.sh.out");
    {
        // The inner block closes the file before the launch, so the script is complete and no
        // longer open for writing when it is executed.
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script notes its argument count and first argument. It writes to a temporary name
        // and then renames it, so the loop below cannot see a half-written result.
        f.write(
            "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.out\"\n");
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // Split or evaluated by a shell, this name would give several arguments and create the file
    // "pwned". Passed on as it is, it arrives as one argument.
    const std::string document = "my file; touch " + dir.filePath("pwned").toStdString() + " $(id)";
    testing::internal::CaptureStdout();
    bool started = launch_thirdparty_program(script.toLocal8Bit().constData(), document.c_str());
    std::string said = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(started);
    EXPECT_NE(said.find("This is parent, I've launched the program"), std::string::npos);
    // The launch returns without waiting for the program, so the result is polled for up to 250 *
    // 20 ms = 5 seconds.
    for (int i = 0; i < 250 && !QFile::exists(out); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(out.toStdString());
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, "1|" + document);
    EXPECT_FALSE(QFile::exists(dir.filePath("pwned")));
}

TEST(Launch, NothingToOpenIsRefused) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(launch_thirdparty_program("sh", ""));
    EXPECT_FALSE(launch_thirdparty_program("sh", nullptr));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("launch_thirdparty_program():"),
              std::string::npos);
}

TEST(WideString, GbkFirstForGbkFileTexts) {
    // 庐山 in GBK is also valid UTF-8 ("®ɽ"): a GBK file's text must be read as GBK.
    const struct {
        const char* text;
        const wchar_t* gbk_first;
        const wchar_t* utf8_first;
    } cases[] = {
        {"\xC2\xAE\xC9\xBD", L"\u5e90\u5c71", L"\u00ae\u027d"},
        {"\xB1\xB1\xBE\xA9", L"\u5317\u4eac", L"\u5317\u4eac"},
        {"\xE5\x8C\x97", L"\u5317", L"\u5317"},  // not well-formed GBK: UTF-8
        {"ABC", L"ABC", L"ABC"},
    };
    for (const auto& c : cases) {
        wchar_t* out = nullptr;
        // Each conversion allocates a new string, so the first one is freed before out is reused.
        ASSERT_GT(ConvertStringGBK2W(c.text, &out), 0) << c.text;
        EXPECT_STREQ(out, c.gbk_first);
        free(out);
        ASSERT_GT(ConvertStringA2W(c.text, &out), 0);
        EXPECT_STREQ(out, c.utf8_first);
        free(out);
    }
    // An invalid starting pointer shows that a failed conversion sets out to null, which keeps a
    // later free harmless.
    wchar_t* out = reinterpret_cast<wchar_t*>(0x1);
    EXPECT_EQ(ConvertStringGBK2W("\xFF\xFF", &out), -1);
    EXPECT_EQ(out, nullptr);
}

TEST(WideString, Utf8GbkAndInvalidTexts) {
    const struct {
        const char* text;
        const wchar_t* expected;  // null: refused
    } cases[] = {
        {"", L""},
        {"Beijing 54511", L"Beijing 54511"},
        {"\xE5\x8C\x97\xE4\xBA\xAC", L"\u5317\u4eac"},  // UTF-8
        {"\xB1\xB1\xBE\xA9", L"\u5317\u4eac"},          // GBK
        {"\xD6\xD0\xB9\xFA 500hPa", L"\u4e2d\u56fd 500hPa"},
        {"\xF0\x9F\x8C\x80", L"\U0001F300"},  // beyond 16 bits: one wchar_t
        {"\xFF\xFF", nullptr},
        {"\xB1", nullptr},  // cut-off GBK pair
    };
    for (const auto& c : cases) {
        wchar_t* out = reinterpret_cast<wchar_t*>(0x1);
        int n = ConvertStringA2W(c.text, &out);
        if (!c.expected) {
            EXPECT_EQ(n, -1) << c.text;
            EXPECT_EQ(out, nullptr);
            continue;
        }
        ASSERT_NE(out, nullptr) << c.text;
        // The result is the length without the terminator, so an empty text gives 0 and only -1
        // means failure.
        EXPECT_EQ(n, int(wcslen(c.expected)));
        EXPECT_STREQ(out, c.expected);
        free(out);
    }
    EXPECT_EQ(ConvertStringA2W(nullptr, nullptr), -1);
    // The conversion leaves the process locale alone.
    EXPECT_STREQ(setlocale(LC_ALL, nullptr), "C");
    EXPECT_STREQ(localeconv()->decimal_point, ".");
}

TEST(Cipher, XorRoundTripAndKeyUse) {
    char data[] = "void main() { gl_FragColor = vec4(1.0); }";
    const size_t n = strlen(data);
    const std::string original = data;
    const char key[] = "0123456789";
    EXPECT_EQ(encrypt(data, n, key, 10), data);
    // The length is passed explicitly because a data byte equal to its key byte becomes zero and
    // would end a C string early.
    EXPECT_NE(std::string(data, n), original);
    EXPECT_EQ(data[0], char('v' ^ '0'));
    EXPECT_EQ(data[10], char(original[10] ^ '0'));  // the key repeats
    decrypt(data, n, key, 10);
    EXPECT_EQ(std::string(data, n), original);

    char shortData[3] = {'a', 'b', 'c'};
    encrypt(shortData, 3, key, 10);  // a key longer than the data: its first bytes only
    EXPECT_EQ(shortData[2], char('c' ^ '2'));

    char untouched[] = "abc";
    // Zero length is a valid request that does nothing and returns the data, while an empty key is
    // an error and returns null. Neither changes a byte.
    EXPECT_EQ(encrypt(untouched, 0, key, 10), untouched);
    EXPECT_EQ(decrypt(untouched, 3, key, 0), nullptr);
    EXPECT_STREQ(untouched, "abc");

    std::string s = "uniform mat4 mvp;";
    // The string form changes s itself as well as returning the result, so both are equal
    // afterwards and s can go straight into decrypt.
    std::string copy = encrypt(s, "k3y");
    EXPECT_EQ(copy, s);
    EXPECT_EQ(decrypt(s, "k3y"), "uniform mat4 mvp;");
}

TEST(Cipher, ShaderFileKeyIsASettingWithADefault) {
    EXPECT_EQ(strlen(mDefaultShaderFileKey()), 10u);
    EXPECT_EQ(mShaderFileKey(), mDefaultShaderFileKey());
    mSetShaderFileKey("abcdefghij");
    EXPECT_EQ(mShaderFileKey(), "abcdefghij");
    // An empty key does not disable the cipher but brings the default back, which also leaves the
    // setting as other tests expect it.
    mSetShaderFileKey("");
    EXPECT_EQ(mShaderFileKey(), mDefaultShaderFileKey());
}
