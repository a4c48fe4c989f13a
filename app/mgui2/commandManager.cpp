/*
 * Keeps a linear history in which current_ marks the last command in effect: entries up to it are
 * applied, those after it wait for redo. Both directions check the undoable flag, so a command
 * without it, once current, bars undo of everything older.
 */
#include "app/mgui2/commandManager.h"

#include "app/mgui2/mCommand.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/layoutManager.h"
#include "layers/chart/mGraphicSynopticChart.h"

commandManager cmnd_man;

mNewGraphicsCommand::mNewGraphicsCommand(graphicsLayerManager* layers)
    : mCommand(false), layers_(layers) {
    Execute();
}

void mNewGraphicsCommand::Execute() {
    if (!layers_) return;
    mGraphicSynopticChart* chart = new mGraphicSynopticChart;
    chart->SetLayout(&gMainWindowLayoutMan);
    layers_->add_graphic_layer(14, chart);
}

// With this entry at index 0, commands_[current_] exists even before the first edit.
commandManager::commandManager() { commands_.push_back(new mNullCommand); }

commandManager::~commandManager() {
    for (mCommand* c : commands_) delete c;
}

// The redo tail is freed before the list shrinks. With five entries and current_ at 2, entries 3
// and 4 are deleted and the new command becomes entry 3.
void commandManager::addCommand(mCommand* command) {
    if (!command) return;
    for (std::size_t i = current_ + 1; i < commands_.size(); ++i) delete commands_[i];
    commands_.resize(current_ + 1);
    commands_.push_back(command);
    current_ = commands_.size() - 1;
    if (on_command_done) on_command_done();
}

bool commandManager::canUndo() const { return current_ > 0 && commands_[current_]->undoable; }

bool commandManager::canRedo() const {
    return current_ + 1 < commands_.size() && commands_[current_ + 1]->undoable;
}

void commandManager::undoCommand() {
    if (!canUndo()) return;
    commands_[current_--]->UnExecute();
    if (on_command_done) on_command_done();
}

void commandManager::redoCommand() {
    if (!canRedo()) return;
    commands_[++current_]->Execute();
    if (on_command_done) on_command_done();
}
