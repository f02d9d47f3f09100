/*
 * Checks how functions are put on numbered key slots, enabled, run and shown as labels on row 25.
 * A slot number is the key set times ten plus the key, with F10 counted as ten, so F5 of set 2 is
 * slot 25. The enabled flag belongs to the function and not to the slot, which is why one change
 * can show on two keys. Enabling a key alters only the row's template, so the tests restore row 25
 * before they read its cells from the virtual console.
 */
#include "screen/function_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/function_table.h"
#include "screen/keyboard.h"
#include "screen/messages.h"
#include "screen_fixture.h"

namespace scrivon::testing {
namespace {

class FunctionKeysTest : public ScreenTest {
 protected:
  // Both options are stored before AssignEditingKeys because the assignment depends on them:
  // read-only leaves slots 3 to 8 empty and a second display fills slot 15. They are written on
  // every call, so a second StartSession() in one test does not inherit the values of the first.
  void StartSession(bool read_only = false, bool second_display = false) {
    ed().profile.SetFileOption(file_option::kReadOnly, read_only);
    ed().screen.SecondDisplay = second_display;
    AssignEditingKeys(ed());
    ShowKeySet(ed(), 0);
    RestoreRow25(ed());
  }

  // the 70 label cells of row 25 (keys F1 to F10 with their digits)
  std::string Labels() { return Text(25, 2, 71); }
};

TEST_F(FunctionKeysTest, TheNormalListShowsSetZeroWithItsEnabledLabels) {
  StartSession();
  // Column 1 is the set digit. Each key then takes seven cells, a digit and a six-character label,
  // so key n starts at column 2 + 7 * (n - 1): F7 has its digit in column 44 and its label from
  // 45.
  EXPECT_EQ(Text(25),
            "01 KEYS 2 SWAP 3 LINE 4 VIEW 5INSERT6DELETE7      8      9      0        KB\x1a    ");
  EXPECT_EQ(AttrAt(25, 1), Attr(1));   // set digit
  EXPECT_EQ(AttrAt(25, 2), Attr(0));   // key digit
  EXPECT_EQ(AttrAt(25, 3), Attr(5));   // enabled label
  EXPECT_EQ(AttrAt(25, 45), Attr(0));  // SPLIT: assigned, disabled
  // A blank label has two causes. Slot 7 holds a function that is disabled, while slot 8 holds
  // none and answers FunctionId::Count.
  EXPECT_EQ(SlotFunction(ed(), 7), FunctionId::Split);
  EXPECT_FALSE(KeyEnabled(ed(), 7));
  EXPECT_EQ(SlotFunction(ed(), 8), FunctionId::Count);
}

TEST_F(FunctionKeysTest, KeysStepsThroughTheFourEditingSets) {
  StartSession();
  const char* const sets[] = {
      "11 KEYS 2      3 END  4 QUIT 5      6      7MENUS 8FILES 9      0      ",
      "21 KEYS 2      3      4      5      6      7      8      9      0      ",
      "31 KEYS 2PRINTS3SPACE 4EJECT 5      6      7      8      9      0      ",
      "01 KEYS 2 SWAP 3 LINE 4 VIEW 5INSERT6DELETE7      8      9      0      ",
  };
  for (const char* expected : sets) {
    // KEYS is on F1 of each editing set, so the slot to run follows the set now showing: 1, 11,
    // 21, then 31. The row is read without a restore, so running the key must also redraw it.
    const int key = ed().ui.CurrentKeySet * 10 + 1;
    EXPECT_TRUE(RunKey(ed(), key));
    EXPECT_EQ(Text(25, 1, 71), expected);
  }
  // from the option screens' set the next one is set 0
  ShowKeySet(ed(), 5);
  NextKeySet(ed());
  EXPECT_EQ(ed().ui.CurrentKeySet, 0);
}

TEST_F(FunctionKeysTest, F1FromSetThreeShowsSetZeroThroughTheKeyboard) {
  StartSession();
  ShowKeySet(ed(), 3);
  Keys("<F1>");
  // The script holds a plain F1; ReadKey works the current set into the number, 3 * 10 + 1 = 31.
  const Key k = ReadKey(ed());
  ASSERT_TRUE(k.IsFunctionKey());
  EXPECT_EQ(k.KeyNumber(), 31);
  RunKey(ed(), k.KeyNumber());
  EXPECT_EQ(ed().ui.CurrentKeySet, 0);
  EXPECT_EQ(Text(25, 1, 8), "01 KEYS ");
}

TEST_F(FunctionKeysTest, AFunctionInTwoSlotsIsEnabledInBothAtOnce) {
  StartSession();
  // Slots 9 and 25 both hold SearchDown, so enabling either one enables the other.
  EXPECT_FALSE(KeyEnabled(ed(), 25));
  EnableKey(ed(), 9);
  EXPECT_TRUE(KeyEnabled(ed(), 9));
  EXPECT_TRUE(KeyEnabled(ed(), 25));
  EXPECT_EQ(Text(25, 58, 64), "9      ");  // the template only, until the row is restored
  RestoreRow25(ed());
  EXPECT_EQ(Text(25, 58, 64), "9SRCH D");

  // shown on key 25 as soon as set 2 is current, and when it is current
  // while the key of set 0 changes
  ShowKeySet(ed(), 2);
  RestoreRow25(ed());
  EXPECT_EQ(Text(25, 30, 36), "5SRCH D");
  // Disabled through slot 9 while set 2 is showing: the label of slot 25 must go as well, although
  // its own number was not used.
  DisableKey(ed(), 9);
  RestoreRow25(ed());
  EXPECT_EQ(Text(25, 30, 36), "5      ");
  EnableFunction(ed(), FunctionId::SearchDown);
  RestoreRow25(ed());
  EXPECT_EQ(Text(25, 30, 36), "5SRCH D");
}

TEST_F(FunctionKeysTest, AssigningOverAnOccupiedSlotDisablesTheFunctionThere) {
  StartSession();
  EnableKey(ed(), 25);
  ASSERT_TRUE(KeyEnabled(ed(), 9));
  // Replacing SearchDown in slot 25 clears its flag, and slot 9, which still holds it, goes dead
  // too. A caller that wants the function to stay usable elsewhere has to enable it again.
  AssignKey(ed(), 25, FunctionId::Undele);
  EXPECT_EQ(SlotFunction(ed(), 25), FunctionId::Undele);
  EXPECT_FALSE(FunctionEnabled(ed(), FunctionId::SearchDown));
  EXPECT_FALSE(KeyEnabled(ed(), 9));   // the same record in its other slot
  EXPECT_FALSE(KeyEnabled(ed(), 25));  // the new function keeps its own flag

  UnassignKey(ed(), 2);
  EXPECT_EQ(SlotFunction(ed(), 2), FunctionId::Count);
  EXPECT_FALSE(FunctionEnabled(ed(), FunctionId::Swap));
  RestoreRow25(ed());
  EXPECT_EQ(Text(25, 9, 15), "2      ");
}

TEST_F(FunctionKeysTest, AReadOnlySessionLeavesF3ToF8OfSetZeroEmpty) {
  StartSession(/*read_only=*/true);
  for (int key = 3; key <= 8; ++key) EXPECT_EQ(SlotFunction(ed(), key), FunctionId::Count) << key;
  EXPECT_EQ(SlotFunction(ed(), 9), FunctionId::SearchDown);
  EXPECT_EQ(SlotFunction(ed(), 13), FunctionId::Count);  // END
  EXPECT_EQ(SlotFunction(ed(), 14), FunctionId::Quit);
  EXPECT_EQ(SlotFunction(ed(), 27), FunctionId::Count);  // CHNG U
  EXPECT_EQ(Labels(), "1 KEYS 2 SWAP 3      4      5      6      7      8      9      0      ");
  // The six empty keys are swallowed with one tone each, and ReadKey returns only at the z.
  Keys("<F3><F4><F5><F6><F7><F8>z");
  EXPECT_EQ(ReadKey(ed()).character, 'z');
  EXPECT_EQ(Tones().size(), 6u);
}

// the search and change keys are enabled by their functions: these are the
// functions of exactly those keys, and a read-only session has no change key
TEST_F(FunctionKeysTest, TheSearchAndChangeFunctionsAreTheSearchAndChangeKeys) {
  const auto holds = [](const auto& functions, FunctionId f) {
    return std::find(functions.begin(), functions.end(), f) != functions.end();
  };
  StartSession();
  for (int key = 1; key <= kKeySlots; ++key) {
    const FunctionId f = SlotFunction(ed(), key);
    // F10 of a set is the slot ending in 0, so 10 and 30 are the last keys of sets 0 and 2. Empty
    // slots pass through here as FunctionId::Count, which therefore must be in neither list.
    const bool search_key = key == 9 || (key >= 23 && key <= 26);
    const bool change_key = key == 10 || (key >= 27 && key <= 30);
    EXPECT_EQ(holds(kSearchFunctions, f), search_key) << key;
    EXPECT_EQ(holds(kChangeFunctions, f), change_key) << key;
  }
  // The slots are emptied first, so that no change function left from the writable session can be
  // found as assigned.
  UnassignEditingKeys(ed());
  StartSession(/*read_only=*/true);
  for (FunctionId f : kSearchFunctions) EXPECT_TRUE(FunctionAssigned(ed(), f));
  for (FunctionId f : kChangeFunctions) EXPECT_FALSE(FunctionAssigned(ed(), f));
}

TEST_F(FunctionKeysTest, ASecondDisplayPutsScreenOnKey15) {
  StartSession(false, /*second_display=*/true);
  EXPECT_EQ(SlotFunction(ed(), 15), FunctionId::Screen);
  EXPECT_TRUE(KeyEnabled(ed(), 15));
  StartSession(/*read_only=*/true, /*second_display=*/true);
  EXPECT_TRUE(KeyEnabled(ed(), 15));
}

TEST_F(FunctionKeysTest, RunningRefusesEmptyDisabledAndUnbuiltFunctions) {
  StartSession();
  EXPECT_FALSE(RunKey(ed(), 8));  // empty
  EXPECT_FALSE(RunKey(ed(), 7));  // disabled
  EXPECT_FALSE(RunKey(ed(), 0));  // no such key
  EXPECT_FALSE(RunKey(ed(), 61));
  // One tone for each of the four refusals. Tones() also empties the record, so the check below
  // sees only the tone of its own call.
  EXPECT_EQ(Tones().size(), 4u);
  // Swap is assigned and enabled, so a null handler is the only ground left for refusing it. The
  // check applies only while the table has no handler for it.
  if (FunctionInfo(FunctionId::Swap).handler == nullptr) {
    EXPECT_FALSE(RunKey(ed(), 2));
    EXPECT_EQ(Tones(), (std::vector<ToneRecord>{kShortLow}));
  }
}

TEST_F(FunctionKeysTest, EndingTheSessionEmptiesAndDisablesTheEditingKeys) {
  // Started with a second display so that slot 15 is filled and its removal is tested too.
  StartSession(false, true);
  UnassignEditingKeys(ed());
  for (int key = 1; key <= 40; ++key) {
    EXPECT_EQ(SlotFunction(ed(), key), FunctionId::Count) << key;
  }
  for (FunctionId f : {FunctionId::Keys0, FunctionId::Swap, FunctionId::Screen, FunctionId::Quit}) {
    EXPECT_FALSE(FunctionEnabled(ed(), f));
  }
  // the next session starts from the marks of the list again
  StartSession();
  EXPECT_TRUE(KeyEnabled(ed(), 2));
  EXPECT_FALSE(KeyEnabled(ed(), 9));
}

TEST_F(FunctionKeysTest, OptionScreenKeysAreAssignedDisabled) {
  AssignOptionScreenKeys(ed());
  EXPECT_EQ(SlotFunction(ed(), 52), FunctionId::Count);
  const FunctionId expected[] = {FunctionId::Prime,  FunctionId::Option,      FunctionId::Tabs,
                                 FunctionId::Macros, FunctionId::OptionFiles, FunctionId::ResetP,
                                 FunctionId::Edit,   FunctionId::Return};
  // The list runs from slot 53 to slot 60, so Edit, at index 6, is on 59 and Return on 60.
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(SlotFunction(ed(), 53 + i), expected[i]);
    EXPECT_FALSE(KeyEnabled(ed(), 53 + i));
  }
  ed().screen.SecondDisplay = true;
  // Assigning again over filled slots is allowed; the second display adds slot 52.
  AssignOptionScreenKeys(ed());
  EXPECT_EQ(SlotFunction(ed(), 52), FunctionId::OptionScreen);

  ShowKeySet(ed(), 5);
  EnableKey(ed(), 59);
  EnableKey(ed(), 60);
  RestoreRow25(ed());
  EXPECT_EQ(Text(25, 1, 1), "5");
  EXPECT_EQ(Text(25, 58, 71), "9 EDIT 0RETURN");
}

// Short names are padded to six characters, which keeps the seven-cell spacing of row 25. Labels
// need not be unique: two functions read CANCEL and are told apart only by their ids.
TEST(FunctionTableTest, LabelsAreSixCharactersAsShown) {
  const std::pair<FunctionId, const char*> cases[] = {
      {FunctionId::Keys2, " KEYS "},       {FunctionId::End, " END  "},
      {FunctionId::SearchLast, "SRCH L"},  {FunctionId::ChangeUp, "CHNG U"},
      {FunctionId::CancelLines, "CANCEL"}, {FunctionId::CancelPrint, "CANCEL"},
      {FunctionId::Stop, " STOP "},        {FunctionId::Reset, "RESET "},
      {FunctionId::Split, "SPLIT "},       {FunctionId::Undele, "UNDELE"},
  };
  for (const auto& [id, label] : cases) EXPECT_STREQ(FunctionInfo(id).label, label);
  EXPECT_EQ(FunctionInfo(FunctionId::Keys0).handler, &AsKeyHandler<NextKeySet>);
}

}  // namespace
}  // namespace scrivon::testing
