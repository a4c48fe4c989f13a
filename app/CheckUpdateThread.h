#pragma once
// The update check: one HTTP request to the update host of the hosts file (update_host,
// update_port; none set: no request) for "/software/talvix/version.txt", made on the GUI thread
// and read in memory. A newer version than 2.2.701 emits updateCheckFinished.
#include <QByteArray>
#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

class CheckUpdateThread : public QObject {
    Q_OBJECT
  public:
    explicit CheckUpdateThread(QObject* parent = nullptr);
    ~CheckUpdateThread() override;

    // Sends the request; false (and nothing sent) when no usable update host is set.
    bool start();
    bool update_available() const { return available_; }
    bool finished() const { return finished_; }  // the answer or the failure has come
    void set_timeout(int milliseconds) { timeout_ms_ = milliseconds; }

    // Whether the version after the product key "talvora-unix" and one separator is newer than
    // the program's: up to three numbers each ended by "."; "#" ends them early; a number with
    // no "." after it stops the reading without a comparison.
    static bool is_newer_version(const QByteArray& text);

  signals:
    void updateCheckFinished();

  private slots:
    void parse_data();

  private:
    QNetworkAccessManager* network_ = nullptr;
    QNetworkReply* reply_ = nullptr;
    bool available_ = false;
    bool finished_ = false;
    int timeout_ms_ = 10000;
};
