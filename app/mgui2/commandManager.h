#pragma once
// The undo list: commands in the order they were made and a current position. The first entry
// is always a null command and the position never precedes it.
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

private:
    std::vector<mCommand*> commands_;  // owned
    std::size_t current_ = 0;
};

extern commandManager cmnd_man;
