// The hosts file of the web pages: its lines and the addresses made from them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/hostsFile.h"

namespace {

// HOME is a folder of the test's own while the object lives.
class ScratchHome {
  public:
    ScratchHome() {
        const char* old = std::getenv("HOME");
        old_ = old ? old : "";
        dir_ = testing::TempDir() + "hosts_home";
        std::system(("mkdir -p '" + dir_ + "'").c_str());
        // HOME must change before the removal below: the path follows HOME, and removing first
        // would delete the user's own file.
        setenv("HOME", dir_.c_str(), 1);
        std::remove(hosts_file_path().c_str());
    }
    ~ScratchHome() {
        // Removed while HOME still names the scratch folder, for the same reason as in the
        // constructor.
        std::remove(hosts_file_path().c_str());
        setenv("HOME", old_.c_str(), 1);
    }
    // The temporary stream truncates the old text and closes at the end of the statement, so the
    // next read sees just this text.
    void write(const std::string& text) const { std::ofstream(hosts_file_path()) << text; }

  private:
    std::string old_, dir_;
};

}  // namespace

TEST(HostsFile, KeysValuesCommentsAndBadLines) {
    ScratchHome home;
    EXPECT_EQ(hosts_file_path(), testing::TempDir() + "hosts_home/tvhosts.ini");
    EXPECT_TRUE(read_hosts_file(hosts_file_path()).empty());  // no file: nothing set
    home.write(
        "# the maker's site\n\n  web_host =  www.example.org  # comment\nnot a "
        "setting\n=x\r\nupdate_port=8080\r\n");
    testing::internal::CaptureStderr();
    const auto values = read_hosts_file(hosts_file_path());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(values.size(), 2u);
    // Spaces around key and value and the trailing comment are dropped; for the next key the
    // carriage return goes too.
    EXPECT_EQ(values.at("web_host"), "www.example.org");
    EXPECT_EQ(values.at("update_port"), "8080");
    EXPECT_NE(err.find("tvhosts.ini:4:"), std::string::npos) << err;
    EXPECT_NE(err.find("tvhosts.ini:5:"), std::string::npos) << err;
}

TEST(HostsFile, PageAddresses) {
    ScratchHome home;
    EXPECT_TRUE(web_page_address("/downloads.html").isEmpty());  // no file
    home.write("web_host =\n");
    EXPECT_TRUE(web_page_address("/downloads.html").isEmpty());  // empty by default
    struct Case {
        const char* host;
        const char* address;
    } cases[] = {
        {"www.example.org", "http://www.example.org/downloads.html"},
        {"https://www.example.org:8443", "https://www.example.org:8443/downloads.html"},
        {"http://www.example.org/", "http://www.example.org/downloads.html"},
        // Not a web host: nothing is opened.
        {"file:///etc/passwd", ""},
        {"www.example.org/evil?x=1", ""},
        {"ftp://www.example.org", ""},
        {"user:secret@www.example.org", ""},
        {"www example org", ""},
        {"-oProxyCommand=x", ""},
    };
    for (const Case& c : cases) {
        home.write(std::string("web_host = ") + c.host + "\n");
        testing::internal::CaptureStderr();
        const QString address = web_page_address("/downloads.html");
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(address.toStdString(), c.address) << c.host;
        // A refusal must be reported and an accepted host must pass silently: stderr is empty
        // exactly when an address is expected. The ftp host expects no address, so it needs a
        // message.
        EXPECT_EQ(err.empty(), *c.address != '\0') << c.host << ": " << err;
    }
}
