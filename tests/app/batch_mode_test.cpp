// The talvix program in batch mode, end to end: an X server of 1440 x 900 the test starts and
// ends itself, a temporary HOME, copies of a real type-4 grid as the combined analysis files
// and an injected clock.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTcpServer>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/settingsFile.h"

namespace {

std::string fixture(const char* name) {
    return std::string(TALVIX_FIXTURE_DIR) + "/micaps/" + name;
}

QByteArray checksum(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

std::string read_all(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct BatchRun {
    int status = -1;
    std::string err;
};

// Under AddressSanitizer the program keeps Mesa's driver loaded to its end: closing the display
// unloads it, and the leak checker can then neither name nor pass over the driver's own blocks.
std::string sanitizer_preload() {
#if defined(__SANITIZE_ADDRESS__)
    const char driver[] = "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so";
    if (access(driver, R_OK) == 0) return std::string("env LD_PRELOAD=") + driver + " ";
#endif
    return "";
}

// An X server of the test's own on a display it picks (-displayfd), ended and waited for when
// the test ends: a server whose starter went away would outlive the suite.
class OwnXServer {
  public:
    explicit OwnXServer(const char* screen) {
        int ends[2];
        if (pipe(ends) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ends[0]);
            const std::string fd = std::to_string(ends[1]);
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ends[1]);
        // The server writes its display number once it takes connections.
        std::string number;
        pollfd ready = {ends[0], POLLIN, 0};
        char c = 0;
        while (pid_ > 0 && poll(&ready, 1, 30000) == 1 && read(ends[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(ends[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~OwnXServer() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        for (int tenths = 0; tenths < 50; ++tenths) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
            usleep(100000);
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;
    const std::string& display() const { return display_; }  // empty when it did not start

  private:
    pid_t pid_ = -1;
    std::string display_;
};

// Runs talvix with the arguments on the display, HOME and the clock given, its standard error
// stream kept in `err`.
int run_talvix(const std::string& display, const std::string& home, const std::string& now,
               const std::string& args, const std::string& err) {
    const std::string command = "cd '" + home + "' && env -u XAUTHORITY DISPLAY='" + display +
                                "' HOME='" + home + "' TALVIX_NOW='" + now + "' timeout 300 " +
                                sanitizer_preload() + "'" + TALVIX_PROGRAM + "' " + args +
                                " > /dev/null 2> '" + err + "'";
    return std::system(command.c_str());
}

// Runs "talvix -d -f config" on the display with HOME and the clock given.
BatchRun run_batch(const std::string& display, const std::string& home, const std::string& config,
                   const std::string& now) {
    const std::string err = home + "/stderr.txt";
    const int raw = run_talvix(display, home, now, "-d -f '" + config + "'", err);
    BatchRun r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.err = read_all(err);
    return r;
}

class BatchMode : public testing::Test {
  protected:
    void SetUp() override {
        // Test processes run at once: each test has a folder of its own.
        root = testing::TempDir() + "batch_" +
               testing::UnitTest::GetInstance()->current_test_info()->name();
        home = root + "/home";
        QDir().mkpath(QString::fromStdString(home));
        combine = root + "/combine";
        images = root + "/images";
        QDir().mkpath(QString::fromStdString(combine));
        for (const char* folder : {"h500", "t500", "h700", "t700", "h850", "t850", "h000"})
            QDir().mkpath(QString::fromStdString(images + "/" + folder));
        log = root + "/talvixd.log";
        ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    }
    BatchRun run_batch(const std::string& config, const std::string& now) {
        return ::run_batch(server.display(), home, config, now);
    }
    std::string write_config(const std::string& text) {
        const std::string path = root + "/talvixd.cfg";
        std::ofstream(path) << text;
        return path;
    }
    void copy_grid(const char* name) {
        QFile::copy(QString::fromStdString(fixture("type4/17033108.240")),
                    QString::fromStdString(combine + "/" + name));
    }
    std::string root, home, combine, images, log;
    OwnXServer server{"1440x900x24"};
};

}  // namespace

TEST_F(BatchMode, AnalysisChartsAsPictures) {
    for (const char* name : {"zht-h500.zht", "zht-t500.zht", "zht-h700.zht", "zht-t700.zht",
                             "zht-h850.zht", "zht-h000.zht"})
        copy_grid(name);  // no zht-t850.zht
    // The user's settings and session files stay as they are.
    setenv("HOME", home.c_str(), 1);
    ASSERT_TRUE(save_app_data(settings_file_path()));
    std::ofstream(home + "/tvperf.log") << "a session of the user's\n";
    const QByteArray settings_before = checksum(home + "/tvconfig16.ini");
    const QByteArray session_before = checksum(home + "/tvperf.log");
    // An update host that batch mode must not contact.
    QTcpServer update;
    ASSERT_TRUE(update.listen(QHostAddress::LocalHost, 0));
    std::ofstream(home + "/tvhosts.ini")
        << "update_host = 127.0.0.1\nupdate_port = " << update.serverPort() << "\n";

    const std::string config =
        write_config("# analysis charts\nverbose=1\nlogFile=" + log +
                     "\noa_combine_dir=" + combine + "\noa_output_image_dir=" + images + "\n");
    const BatchRun run = run_batch(config, "2024-03-01T02:30");
    EXPECT_EQ(run.status, 1) << run.err;  // one chart had no input
    for (const char* folder : {"h500", "t500", "h700", "t700", "h850", "h000"}) {
        const QImage picture(QString::fromStdString(images + "/" + folder + "/24022820.png"));
        ASSERT_FALSE(picture.isNull()) << folder << "\n" << run.err;
        EXPECT_EQ(picture.size(), QSize(1296, 810)) << folder;
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(images + "/t850/24022820.png")));
    const std::string logged = read_all(log);
    EXPECT_NE(logged.find("talvixd info: open file " + combine + "/zht-h500.zht\n"),
              std::string::npos)
        << logged;
    EXPECT_NE(logged.find("talvixd info: export to file " + images + "/h500/24022820.png\n"),
              std::string::npos);
    EXPECT_NE(logged.find("talvixd: cannot open " + combine + "/zht-t850.zht"), std::string::npos)
        << logged;
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 7 * 2 + 1) << logged;
    EXPECT_EQ(checksum(home + "/tvconfig16.ini"), settings_before);
    EXPECT_EQ(checksum(home + "/tvperf.log"), session_before);
    EXPECT_FALSE(update.hasPendingConnections());
    QFile::copy(QString::fromStdString(images + "/h500/24022820.png"),
                QString::fromStdString(std::string(TALVIX_OUTPUT_DIR) + "/batch_h500.png"));
}

TEST_F(BatchMode, CycloneTrackPictures) {
    QDir().mkpath(QString::fromStdString(root + "/tcgi/index"));
    QDir().mkpath(QString::fromStdString(root + "/tcgi/fig/track"));
    // Product time at 05:00 on 1 January 2025: 2024123112.
    std::string tracks = "rainbow 7 tracks\n2024 12 31 12\nA x LABEL 41\n";
    for (int h = 0; h <= 240; h += 6) {
        tracks += std::to_string(h) + " " + std::to_string(130 - h / 12) + " " +
                  std::to_string(15 + h / 24) + " 990 0 30";
        for (int k = 0; k < 17; ++k) tracks += " 0";
        tracks += "\n";
    }
    std::ofstream(root + "/tcgi/index/2024123112.txt") << tracks;
    const std::string config =
        write_config("logFile=" + log + "\ntcgiDirectory=" + root + "/tcgi\n");
    const BatchRun run = run_batch(config, "2025-01-01T05:00");
    EXPECT_EQ(run.status, 0) << run.err;
    for (const char* suffix : {"072", "120", "240"}) {
        const QImage picture(
            QString::fromStdString(root + "/tcgi/fig/track/2024123112." + suffix + ".png"));
        EXPECT_FALSE(picture.isNull()) << suffix << "\n" << run.err;
    }
}

TEST_F(BatchMode, ConfigurationErrors) {
    BatchRun run = run_batch(root + "/missing.cfg", "2024-03-01T02:30");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("talvixd: cannot read " + root +
                           "/missing.cfg: No such file or directory\ntalvixd: fail to open "
                           "configuration file.\ntalvixd: read error for configuration file.\n"),
              std::string::npos)
        << run.err;
    const std::string config = write_config("verbose=1\n");
    run = run_batch(config, "2024-03-01T02:30");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("talvixd: the configuration file " + config + " has no logFile line.\n"),
              std::string::npos)
        << run.err;
    // Only the log: nothing to export, said so, and a failure for the scheduler that started it.
    run = run_batch(write_config("logFile=" + log + "\n"), "2024-03-01T02:30");
    EXPECT_EQ(run.status, 1) << run.err;
    const std::string none =
        "talvixd: the configuration file names no job (oa_combine_dir or tcgiDirectory): nothing "
        "to export.\n";
    EXPECT_EQ(read_all(log), none);
    EXPECT_NE(run.err.find(none), std::string::npos) << run.err;
    // A FIFO as the configuration would block its reader: refused at once.
    const std::string fifo = root + "/talvixd.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    run = run_batch(fifo, "2024-03-01T02:30");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("talvixd: " + fifo + " is not a regular file.\n"), std::string::npos)
        << run.err;
}

// A bad command line ends with the usage and a non-zero status, in batch mode too.
TEST_F(BatchMode, BadArgumentsEndWithTheUsage) {
    for (const std::string args : {"-d -x", "-d -f", "-x"}) {
        const std::string err = root + "/usage.txt";
        const int raw = run_talvix(server.display(), home, "2024-03-01T02:30", args, err);
        ASSERT_TRUE(WIFEXITED(raw)) << args;
        EXPECT_EQ(WEXITSTATUS(raw), 2) << args;
        EXPECT_NE(read_all(err).find("Usage: talvix [-d -f config_filename]\n"), std::string::npos)
            << args;
    }
}
