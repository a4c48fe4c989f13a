#pragma once
// The session logger: while the program runs it keeps the layer list in "tvperf.log" in the
// home directory. The file is removed at a clean exit, so finding it at start means that the
// last run ended abnormally and its layers can be restored.
//
// One running instance owns the file, through a lock file beside it; another instance neither
// writes nor removes it.
#include <memory>
#include <string>
#include <vector>

class QLockFile;
class graphicsLayerManager;
struct stored_entry_left_out;

class performanceManager {
  public:
    performanceManager();   // no list yet; the path from HOME
    ~performanceManager();  // removes the session file when this process owns it

    void set_layers(graphicsLayerManager* list) { list_ = list; }
    graphicsLayerManager* layers() const { return list_; }
    const char* path() const { return path_; }
    // The path again from HOME (the bare name when HOME is unset); gives up ownership first.
    void reset_path();

    // Takes the session file for this process. False when another running instance holds it:
    // this one then runs without logging and without crash detection.
    bool claim();
    bool owns_file() const { return owner_; }
    // Why the last claim failed, as a clause naming the file ("another talvix keeps ...").
    const std::string& claim_failure() const { return claim_failure_; }
    // Gives the file up: removed when this process owned it.
    void release();

    // Autosaves every chart of the list with unsaved edits, then writes the list through a
    // temporary file renamed over the session file, so that a kill during a write leaves the
    // previous file whole. False (nothing written) without a list, without ownership, or when
    // the file cannot be written.
    bool LogSession();
    // Reads the session file into the list: the number of layers made, -1 without a list or
    // a readable file. The records that gave no layer are named in `left_out` when given.
    int RestoreSession(std::vector<stored_entry_left_out>* left_out = nullptr);
    // True when a session file is there to be read.
    bool DetectLastSessionStatus() const;

  private:
    graphicsLayerManager* list_ = nullptr;
    char path_[260];
    std::unique_ptr<QLockFile> lock_;
    bool owner_ = false;
    std::string claim_failure_;
};

extern performanceManager perf_man;

// What the windows call after they changed the layer list: the session file is rewritten
// (nothing in batch mode or in a second instance).
void log_session_after_edit();
