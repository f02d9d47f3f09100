// Function keys: sixty slots in key sets of ten, the functions placed in
// them, and their enabling, showing and running.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace scrivon {

struct ScreenContext;

// every function that a key can carry
// clang-format off
enum class FunctionId : uint8_t {
  Keys0, Keys1, Keys2, Keys3,
  Swap, Line, View, Insert, Delete, Split, Undele, Screen,
  SearchUp, SearchDown, SearchFirst, SearchLast,
  ChangeUp, ChangeDown, ChangeFirst, ChangeLast,
  End, Quit, CancelLines, Reform, Menus, Files,
  Prints, Space, Eject, Stop, Start, CancelPrint, Reset,
  // option screens
  Prime, Option, Tabs, Macros, OptionFiles, ResetP, Edit, Return, OptionScreen,
  Count
};
// clang-format on

inline constexpr int kFunctionCount = static_cast<int>(FunctionId::Count);
inline constexpr int kKeySlots = 60;
inline constexpr int kKeysPerSet = 10;

// the functions of the search keys and of the change keys
inline constexpr std::array<FunctionId, 4> kSearchFunctions = {
    FunctionId::SearchDown, FunctionId::SearchUp, FunctionId::SearchFirst, FunctionId::SearchLast};
inline constexpr std::array<FunctionId, 4> kChangeFunctions = {
    FunctionId::ChangeDown, FunctionId::ChangeUp, FunctionId::ChangeFirst, FunctionId::ChangeLast};

// the fixed part of a KeyFunction record as the screen sees it; the enabled
// flag lives in the screen state. The program's function table
// (core/function_table.cpp) holds each handler, and the program runs it: a
// function's handler returns a small result (ignored in editing; the option
// screens use it). A function without one refuses with the short low tone.
struct KeyFunctionInfo {
  FunctionId id;
  char label[7];  // 6 characters as shown, blank-padded
};

// assigns the function to a key (unassigning what was there); the
// function's enabled flag is unchanged
void AssignKey(ScreenContext& ed, int key_number, FunctionId function);
void UnassignKey(ScreenContext& ed, int key_number);
void EnableKey(ScreenContext& ed, int key_number);
void DisableKey(ScreenContext& ed, int key_number);
void EnableFunction(ScreenContext& ed, FunctionId function);
void DisableFunction(ScreenContext& ed, FunctionId function);
bool FunctionEnabled(const ScreenContext& ed, FunctionId function);
// whether a key carries the function: one that none carries is left
// disabled by those that enable functions by their keys
bool FunctionAssigned(const ScreenContext& ed, FunctionId function);
// whether the slot holds an enabled function
bool KeyEnabled(const ScreenContext& ed, int key_number);
// makes set n current and rewrites the labels of the key-label line
void ShowKeySet(ScreenContext& ed, int set);
// runs the key's function; false (with the refusal tone) when the slot is
// empty or its function disabled
bool RunKey(ScreenContext& ed, int key_number);
// the start of an edit session: the normal or read-only assignments, and
// SCREEN on key 15 when a second display exists
void AssignEditingKeys(ScreenContext& ed);
// the end of an edit session: every key of the normal list unassigned
void UnassignEditingKeys(ScreenContext& ed);
// the option-screen functions on keys 52 to 60, once at start-up
void AssignOptionScreenKeys(ScreenContext& ed);
// SCREEN on key 52 when a second display exists and the key is free (the
// display may become known after the option keys were assigned)
void AssignSecondDisplayKey(ScreenContext& ed);

// brings the enabled keys up to date through the program above
void RefreshKeys(ScreenContext& ed);

// the function in the slot of a key number (1 to 60); FunctionId::Count for
// an empty slot or a number outside the slots
FunctionId SlotFunction(const ScreenContext& ed, int key_number);
// the fixed row of a function in the function table that the program
// installed (ScreenUiState::functions)
const KeyFunctionInfo& FunctionInfo(const ScreenContext& ed, FunctionId function);
// runs the function's handler through the program above; nothing when there
// is none (or no such function)
std::optional<int> RunFunction(ScreenContext& ed, FunctionId function);
// KEYS: the next editing key set (0 after 3, and from any set above 3),
// the bottom row restored; result 0
int NextKeySet(ScreenContext& ed);

}  // namespace scrivon
