#pragma once
// The undo list: commands in the order they were made and a current position. The first entry
// is always a null command and the position never precedes it.
#include <functional>
#include <vector>

class mCommand;

class commandManager {
  public:
    commandManager();
    ~commandManager();
    commandManager(const commandManager&) = delete;
    commandManager& operator=(const commandManager&) = delete;

    // Takes ownership; drops the commands after the current one, appends and makes it current.
    void addCommand(mCommand* command);
    bool canUndo() const;
    bool canRedo() const;
    void undoCommand();
    void redoCommand();

    // Called after each command is added, undone or redone (the window autosaves the charts).
    std::function<void()> on_command_done;

  private:
    std::vector<mCommand*> commands_;  // owned
    std::size_t current_ = 0;
};

extern commandManager cmnd_man;
