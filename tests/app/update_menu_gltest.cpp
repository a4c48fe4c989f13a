// The running window's update check: a newer version on the update host adds the
// "&Update Available" menu; without a host nothing is asked.
#include "mgral/mgral.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>
#include <fstream>
#include <string>

#include "app/CheckUpdateThread.h"
#include "app/MainWindow.h"
#include "app/hostsFile.h"

#include "support/window_test_kit.h"

namespace {

QStringList menu_titles(MainWindow* window) {
    QStringList titles;
    for (QAction* m : window->menuBar()->actions()) titles << m->text();
    return titles;
}

}  // namespace

TEST(UpdateMenu, NewerVersionAddsTheMenu) {
    start_app();
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    // The handlers run in this thread, from the processEvents loop below, and use the server by
    // reference, so it must outlive that loop.
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* s = server.nextPendingConnection();
        QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
            s->readAll();
            const QByteArray body = "talvora-unix 2.2.702.\n";
            s->write("HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                     "\r\n\r\n" + body);
            s->disconnectFromHost();
        });
    });
    // The test never starts the check itself, so the host must be on disk before the window is
    // made.
    std::ofstream(hosts_file_path())
        << "update_host = 127.0.0.1\nupdate_port = " << server.serverPort() << "\n";
    MainWindow* window = new MainWindow;
    window->show();
    QElapsedTimer clock;
    clock.start();
    // This loop drives both ends, the window's check and the server's answer; 10 seconds is the
    // limit if no answer comes.
    while (!window->updateCheck()->finished() && clock.elapsed() < 10000)
        QApplication::processEvents();
    ASSERT_TRUE(window->updateCheck()->finished());
    const QStringList titles = menu_titles(window);
    // Seven is the six menus of a window without a host, as NoHostNoRequest counts them, plus the
    // new one, which must come last.
    ASSERT_EQ(titles.size(), 7) << titles.join(",").toStdString();
    EXPECT_EQ(titles.last(), QString("&Update Available"));
    QMenu* update = window->menuBar()->actions().last()->menu();
    ASSERT_NE(update, nullptr);
    ASSERT_EQ(update->actions().size(), 1);
    EXPECT_EQ(update->actions()[0]->text(), QString("&View Update"));
    EXPECT_TRUE(update->actions()[0]->isEnabled());
    delete window;
    std::remove(hosts_file_path().c_str());
}

TEST(UpdateMenu, NoHostNoRequest) {
    start_app();
    // A hosts file left by another test would start a check here.
    std::remove(hosts_file_path().c_str());
    MainWindow* window = new MainWindow;
    window->show();
    // One round of events gives a wrongly started check the chance to show itself.
    QApplication::processEvents();
    EXPECT_FALSE(window->updateCheck()->finished());  // never started
    EXPECT_EQ(menu_titles(window).size(), 6);
    delete window;
}
