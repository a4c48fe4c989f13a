#include "app/performanceManager.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/appGlobals.h"
#include "app/sessionLayers.h"
#include "graphics/graphicsLayerManager.h"
#include "layers/chart/mGraphicSynopticChart.h"
#include "util/mFileHelpers.h"

performanceManager perf_man;

namespace {

const char kSessionFile[] = "tvperf.log";

// Charts with edits since their last write go to their autosave files first, so that the
// session written next names autosave files that hold those edits.
void autosave_charts(graphicsLayerManager& list) {
    for (mGraphicLayer* layer : list.get_all_drawn_graphics()) {
        auto* chart = dynamic_cast<mGraphicSynopticChart*>(layer);
        if (!chart || !chart->needs_autosave()) continue;
        if (!chart->synchronize_data(nullptr))
            std::fprintf(stderr, "performanceManager: the chart autosave %s cannot be written\n",
                         chart->autosave_path().c_str());
    }
}

// A kill between the lock file's creation and the writing of its owner leaves a file that
// names no process: with no age limit it would never be stale, and every later start would
// find "another talvix" that does not run. Such a file some seconds old is taken as stale.
bool lock_without_owner(const char* session_path) {
    const QString name = QFile::decodeName(session_path) + ".lock";
    QLockFile probe(name);
    qint64 pid = 0;
    QString host, application;
    if (probe.getLockInfo(&pid, &host, &application) && pid > 0) return false;
    const QFileInfo info(name);
    return info.exists() && info.lastModified().secsTo(QDateTime::currentDateTime()) > 5;
}

std::string claim_failure_text(QLockFile::LockError error, const char* path) {
    if (error == QLockFile::LockFailedError)
        return std::string("another talvix keeps the session file ") + path;
    std::string text = std::string("the session file ") + path + " cannot be locked";
    const QFileInfo folder(QFileInfo(QFile::decodeName(path)).absolutePath());
    if (!std::getenv("HOME") || !*std::getenv("HOME"))
        text += " (HOME is not set: it would lie in the working directory)";
    else if (!folder.isDir())
        text += " (its folder " + folder.filePath().toStdString() + " does not exist)";
    else if (error == QLockFile::PermissionError) text += " (no permission to write beside it)";
    return text;
}

}  // namespace

performanceManager::performanceManager() {
    path_[0] = '\0';
    reset_path();
}

performanceManager::~performanceManager() { release(); }

void performanceManager::reset_path() {
    release();
    char home[4096];
    std::string path =
        getAppDataDirectory(home) ? std::string(home) + kSessionFile : std::string(kSessionFile);
    if (path.size() >= sizeof path_) path = kSessionFile;  // a home too long for the record
    std::snprintf(path_, sizeof path_, "%s", path.c_str());
}

bool performanceManager::claim() {
    if (owner_) return true;
    reset_path();  // HOME as it is now: it may have been set after this object was built
    lock_.reset(new QLockFile(QFile::decodeName(path_) + ".lock"));
    lock_->setStaleLockTime(0);  // only a lock whose process is gone is stale
    owner_ = lock_->tryLock(0);
    if (!owner_ && lock_->error() == QLockFile::LockFailedError && lock_without_owner(path_)) {
        lock_->removeStaleLockFile();
        owner_ = lock_->tryLock(0);
    }
    claim_failure_.clear();
    if (!owner_) {
        claim_failure_ = claim_failure_text(lock_->error(), path_);
        lock_.reset();
    }
    return owner_;
}

void performanceManager::release() {
    if (!owner_) return;
    mDeleteFile(path_);
    lock_->unlock();
    lock_.reset();
    owner_ = false;
}

bool performanceManager::LogSession() {
    if (!list_ || !owner_) return false;
    autosave_charts(*list_);
    std::ostringstream text;
    text << *list_;
    const std::string bytes = text.str();
    QSaveFile file(QFile::decodeName(path_));
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

int performanceManager::RestoreSession(std::vector<stored_entry_left_out>* left_out) {
    if (!list_) return -1;
    std::ifstream in(path_);
    if (!in) return -1;
    return read_session_layers(in, *list_, left_out);
}

bool performanceManager::DetectLastSessionStatus() const {
    std::ifstream in(path_);
    return bool(in);
}

void log_session_after_edit() {
    if (!gBatchMode) perf_man.LogSession();
}
