// The update check against a server of the test's own on 127.0.0.1.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "app/CheckUpdateThread.h"
#include "app/hostsFile.h"

namespace {

// QCoreApplication keeps references to argc and argv for as long as it lives, so both stand at
// namespace scope and not inside ensure_application.
int g_argc = 1;
char g_arg0[] = "talvix_test";
char* g_argv[] = {g_arg0, nullptr};

// Sockets and timers need an application object. It is made when the process has none and is never
// deleted, so later tests find the same one.
void ensure_application() {
    if (!QCoreApplication::instance()) new QCoreApplication(g_argc, g_argv);
}

// Answers each request with the body, or says nothing when silent; counts connections.
class VersionServer : public QTcpServer {
  public:
    explicit VersionServer(QByteArray body, bool silent = false)
        : body_(std::move(body)), silent_(silent) {
        // Port 0 lets the system pick a free port, and the tests read it back with serverPort().
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting connections, so the queue is
            // emptied.
            while (QTcpSocket* s = nextPendingConnection()) {
                ++connections;
                // With the socket as context, the handler is disconnected when the socket goes.
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // A request may arrive in pieces, so the text is gathered until the blank line
                    // that ends the header. It is gathered across connections too, so a test that
                    // reads it wants a fresh server.
                    request += s->readAll();
                    if (silent_ || !request.contains("\r\n\r\n")) return;
                    s->write("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                             QByteArray::number(body_.size()) + "\r\n\r\n" + body_);
                    s->disconnectFromHost();
                });
            }
        });
    }
    int connections = 0;
    QByteArray request;

  private:
    QByteArray body_;
    bool silent_;
};

// The temporary stream closes at the end of the statement, so the whole text is on disk before a
// following start().
void set_hosts(const std::string& text) { std::ofstream(hosts_file_path()) << text; }

// Returns on completion or after ms, whichever comes first, so callers must ask finished()
// themselves. The server lives in this thread and answers only while events are processed here.
void wait_for(const CheckUpdateThread& check, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!check.finished() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace

// The last number decides between 2.2.701 (not newer) and 2.2.702 (newer). Numbers are compared as
// numbers: 2.2.1000 is newer, though as text "1000" sorts before "701". Another name in front, as
// in talvora-mac, is never newer.
TEST(UpdateCheck, VersionTexts) {
    struct Case {
        const char* text;
        bool newer;
    } cases[] = {
        {"talvora-unix 2.2.702.", true},
        {"talvora-unix 2.3.#", true},
        {"talvora-unix 2.2.701.", false},
        {"talvora-unix 3.0", false},
        {"talvora-unix 3.#", true},
        {"talvora-unix #", false},
        {"talvora-mac 9.9.9.", false},
        {"x\ntalvora-unix:2.2.1000.\n", true},
        {"talvora-unix 1.99.99.", false},
        {"talvora-unix", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckUpdateThread::is_newer_version(c.text), c.newer) << c.text;
}

TEST(UpdateCheck, AgainstALocalServer) {
    ensure_application();
    const std::string cwd_version = "version.txt";
    // A leftover copy would fail the check at the end that no such file was written.
    std::remove(cwd_version.c_str());
    struct Case {
        const char* body;
        bool newer;
    } cases[] = {{"talvora-unix 2.2.702.\n", true},
                 {"talvora-unix 2.3.#\n", true},
                 {"talvora-unix 2.2.701.\n", false},
                 {"talvora-unix 3.0\n", false}};
    for (const Case& c : cases) {
        VersionServer server(c.body);
        // Each case has its own server and so its own port; the hosts file has to follow before
        // start().
        set_hosts("update_host = 127.0.0.1\nupdate_port = " + std::to_string(server.serverPort()) +
                  "\n");
        CheckUpdateThread check;
        int signals_seen = 0;
        // Connected before start() so that no signal is missed. It is expected once for a newer
        // version and not at all otherwise.
        QObject::connect(&check, &CheckUpdateThread::updateCheckFinished, [&] { ++signals_seen; });
        ASSERT_TRUE(check.start());
        wait_for(check, 5000);
        ASSERT_TRUE(check.finished()) << c.body;
        EXPECT_EQ(check.update_available(), c.newer) << c.body;
        EXPECT_EQ(signals_seen, c.newer ? 1 : 0) << c.body;
        EXPECT_TRUE(server.request.startsWith("GET /software/talvix/version.txt "))
            << server.request.constData();
        EXPECT_EQ(server.connections, 1);
    }
    EXPECT_NE(access(cwd_version.c_str(), F_OK), 0);  // the answer is kept in memory only
    std::remove(hosts_file_path().c_str());
}

TEST(UpdateCheck, FailuresSayOneLineAndNoHostSendsNothing) {
    ensure_application();
    // Serves both halves: its count must stay 0 while no host is usable, and become 1 in the
    // timeout round.
    VersionServer silent("", true);
    {
        // No host set: no request at all.
        std::remove(hosts_file_path().c_str());
        CheckUpdateThread check;
        EXPECT_FALSE(check.start());
        // An empty host with a valid port counts as no host.
        set_hosts("update_host =\nupdate_port = " + std::to_string(silent.serverPort()) + "\n");
        EXPECT_FALSE(check.start());
        // A host with a path in it is refused before any connection, and unlike the two cases
        // above it must leave a message.
        set_hosts("update_host = 127.0.0.1/evil\n");
        testing::internal::CaptureStderr();
        EXPECT_FALSE(check.start());
        EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
        // A connection made by mistake would be counted only once events run, so they run before
        // the zero is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(silent.connections, 0);
    }
    // A refused connection: a port nobody listens on.
    QTcpServer closed;
    // Listening and closing again yields a port number that was free a moment ago.
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 refused_port = closed.serverPort();
    closed.close();
    for (quint16 port : {refused_port, silent.serverPort()}) {
        set_hosts("update_host = 127.0.0.1\nupdate_port = " + std::to_string(port) + "\n");
        CheckUpdateThread check;
        // Far below the 5000 ms of wait_for, so the silent server's round ends by the check's own
        // timeout.
        check.set_timeout(500);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(check.start());
        wait_for(check, 5000);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(check.finished()) << port;
        EXPECT_FALSE(check.update_available());
        // One newline means one line of message, for the refusal and for the timeout alike.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    EXPECT_EQ(silent.connections, 1);
    std::remove(hosts_file_path().c_str());
}
