// The undo list: positions, what undo and redo run, and File > New's command.
#include <gtest/gtest.h>

#include <string>

#include "app/mgui2/commandManager.h"
#include "app/mgui2/mCommand.h"
#include "graphics/graphicsLayerManager.h"

namespace {

// An edit that writes what it runs into a log.
class LoggedCommand : public mCommand {
  public:
    LoggedCommand(std::string name, std::string* log)
        : mCommand(true), name_(std::move(name)), log_(log) {}
    void Execute() override { *log_ += "+" + name_; }
    void UnExecute() override { *log_ += "-" + name_; }

  private:
    std::string name_;
    std::string* log_;
};

}  // namespace

TEST(CommandManager, UndoHistory) {
    commandManager list;
    std::string log;
    EXPECT_FALSE(list.canUndo());
    EXPECT_FALSE(list.canRedo());
    list.undoCommand();
    list.redoCommand();
    EXPECT_EQ(log, "");
    for (const char* name : {"A", "B", "C"}) list.addCommand(new LoggedCommand(name, &log));
    list.undoCommand();
    list.undoCommand();
    EXPECT_EQ(log, "-C-B");
    EXPECT_TRUE(list.canRedo());
    list.addCommand(new LoggedCommand("D", &log));  // drops B and C
    EXPECT_FALSE(list.canRedo());
    log.clear();
    list.undoCommand();
    list.undoCommand();
    list.undoCommand();  // the null command is never passed
    EXPECT_EQ(log, "-D-A");
    EXPECT_FALSE(list.canUndo());
    list.redoCommand();
    list.redoCommand();
    list.redoCommand();
    EXPECT_EQ(log, "-D-A+A+D");

    // File > New: a new chart, and no undo passes it.
    graphicsLayerManager layers;
    list.addCommand(new mNewGraphicsCommand(&layers));
    EXPECT_FALSE(list.canUndo());
    EXPECT_FALSE(list.canRedo());
    ASSERT_EQ(layers.layer_count(), 1);
    EXPECT_EQ(layers.get_layer_type(0), 14);
    EXPECT_EQ(layers.get_drawing_graphics(), layers.graphics_layers[0].layer);
    list.addCommand(new LoggedCommand("E", &log));
    list.undoCommand();
    EXPECT_FALSE(list.canUndo());
}
