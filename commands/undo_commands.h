// UNDO and REDO: the steps of the undo history taken back and done again,
// from the command line (UNDO [n], REDO [n], "*" for all) and with Ctrl-Z in
// the text, INPUT, prefix and command modes. Each first commits the line
// being edited, so that the edit in hand is a step.
#pragma once

namespace scrivon {

struct CommandsContext;

void UndoCommand(CommandsContext& ed);
void RedoCommand(CommandsContext& ed);
// Ctrl-Z: UNDO of one step
void KeyUndo(CommandsContext& ed);

}  // namespace scrivon
