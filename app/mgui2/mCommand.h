#pragma once
// Undoable edits: a command performs its edit when it is constructed and can put it back
// (UnExecute) or do it again (Execute).
class graphicsLayerManager;

class mCommand {
  public:
    explicit mCommand(bool undoable) : undoable(undoable) {}
    virtual ~mCommand() = default;
    virtual void Execute() = 0;
    virtual void UnExecute() = 0;

    bool undoable;
};

// Heads every command list; does nothing.
class mNullCommand : public mCommand {
  public:
    mNullCommand() : mCommand(false) {}
    void Execute() override {}
    void UnExecute() override {}
};

// File > New: appends an empty synoptic chart (type 14), which becomes the drawing layer.
// Not undoable: no undo passes it.
class mNewGraphicsCommand : public mCommand {
  public:
    explicit mNewGraphicsCommand(graphicsLayerManager* layers);
    void Execute() override;
    void UnExecute() override {}

  private:
    graphicsLayerManager* layers_;  // not owned
};
