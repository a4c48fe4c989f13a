/*
 * Asks the configured host for a version text and signals when that text names a higher version
 * than the one built in. start validates host and port and sends the request; parse_data receives
 * the finished reply and hands its text to is_newer_version. reply_ is set only while a request is
 * under way, which tells the destructor whether there is something to abort.
 */
#include "app/CheckUpdateThread.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <cstdio>

#include "app/hostsFile.h"

namespace {

const int kVersion[3] = {2, 2, 701};
const qint64 kMaxAnswer = 64 * 1024;  // a version text is a line or two

// A plain host name or address, no scheme, path or port of its own.
bool plain_host(const QString& host) {
    if (host.isEmpty() || host.size() > 253) return false;
    for (QChar c : host)
        if (!(c.isLetterOrNumber() || c == '.' || c == '-' || c == ':')) return false;
    return !host.startsWith('-');
}

}  // namespace

CheckUpdateThread::CheckUpdateThread(QObject* parent)
    : QObject(parent), network_(new QNetworkAccessManager(this)) {}

CheckUpdateThread::~CheckUpdateThread() {
    if (reply_) reply_->abort();
}

bool CheckUpdateThread::start() {
    const QString host = QString::fromStdString(host_setting("update_host"));
    if (host.isEmpty()) return false;
    const QString port_text = QString::fromStdString(host_setting("update_port"));
    bool port_ok = true;
    // An unset port means 80; text that is no number clears port_ok and is refused below.
    const int port = port_text.isEmpty() ? 80 : port_text.toInt(&port_ok);
    if (!plain_host(host) || !port_ok || port < 1 || port > 65535) {
        std::fprintf(
            stderr,
            "CheckUpdateThread: update_host \"%s\" / update_port \"%s\" in %s are not usable\n",
            host.toUtf8().constData(), port_text.toUtf8().constData(), hosts_file_path().c_str());
        return false;
    }
    QUrl url;
    url.setScheme("http");
    url.setHost(host);
    url.setPort(port);
    url.setPath("/software/talvix/version.txt");
    QNetworkRequest request(url);
    request.setTransferTimeout(timeout_ms_);
    // A redirect is not followed: its 3xx status reaches parse_data and counts as a failure there.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    reply_ = network_->get(request);
    connect(reply_, &QNetworkReply::finished, this, &CheckUpdateThread::parse_data);
    return true;
}

void CheckUpdateThread::parse_data() {
    QNetworkReply* reply = reply_;
    // Cleared before any return, so the destructor does not abort a reply already handed to
    // deleteLater.
    reply_ = nullptr;
    finished_ = true;
    if (!reply) return;
    // Deletion has to wait for the event loop because the reply is still emitting its finished
    // signal.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        const QString why = reply->error() != QNetworkReply::NoError
                                ? reply->errorString()
                                : QString("HTTP status %1").arg(status);
        std::fprintf(stderr, "CheckUpdateThread: %s\n", why.toUtf8().constData());
        return;
    }
    if (is_newer_version(reply->read(kMaxAnswer))) {
        available_ = true;
        emit updateCheckFinished();
    }
}

// After the key, "2.3.#" reads as 2, 3, 0 and is newer than 2.2.701, since the first differing
// number decides. "2.3.0" lacks the last dot and gives false.
bool CheckUpdateThread::is_newer_version(const QByteArray& text) {
    static const QByteArray key = "talvora-unix";
    int at = text.indexOf(key);
    if (at < 0) return false;
    at += key.size() + 1;  // the key and its separator
    int numbers[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        if (at < text.size() && text[at] == '#') break;
        const int dot = text.indexOf('.', at);
        if (dot < 0) return false;
        numbers[i] = text.mid(at, dot - at).trimmed().toInt();
        at = dot + 1;
    }
    for (int i = 0; i < 3; ++i)
        if (numbers[i] != kVersion[i]) return numbers[i] > kVersion[i];
    return false;
}
