/*
 * Queues keystrokes and checks what ReadKey makes of them: a character, a key code or a function
 * key slot. What a key means depends on shared state: the scroll lock, the profile options, the
 * current key set, the defined macros and the redirection flag. A key without a meaning is refused
 * with one short low tone and ReadKey goes on to the next, so tests put a plain character behind
 * it to show that it was passed over. Reading also clears a showing message and follows changes of
 * the toggles.
 */
#include "screen/keyboard.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/letter_case.h"
#include "screen/function_keys.h"
#include "screen/messages.h"
#include "screen_fixture.h"

namespace scrivon::testing {
namespace {

using namespace std::literals;

class KeyboardTest : public ScreenTest {
 protected:
  // Both options start off, so letters keep their case and codes from 0x80 up are refused; a test
  // turns on the one it needs.
  KeyboardTest() {
    ed().profile.SetEditOption(edit_option::kExtendAscii, false);
    ed().profile.SetEditOption(edit_option::kUpperCase, false);
  }

  // the next key delivered; the test fails rather than hang when none is
  Key Next() {
    // KeysRanOut comes when ReadKey wants another key and the queue is empty. It is turned into a
    // failure and a dummy key, so the rest of the test still runs.
    try {
      return ReadKey(ed());
    } catch (const KeysRanOut&) {
      ADD_FAILURE() << "no key was delivered";
      return Key::Character('?');
    }
  }

  void DefineMacro(int index, uint8_t kind) {
    // The first byte of a macro holds the defined bit and the kind together.
    ed().profile.Macro(index)[0] = static_cast<uint8_t>(data_macro::kDefined | kind);
    // The count stays 1 however many macros a test defines, and index 35 is still found, so the
    // index is not limited by the count.
    ed().profile.SetWord(profile_offset::kMacroCount, 1);
  }
};

Key Code(KeyCode k) { return Key::Code(k); }

void ExpectKey(const Key& actual, const Key& expected) {
  // ReadKey's result carries both a character and a code, so both are compared; the casts make a
  // failure print the code as a number.
  EXPECT_EQ(actual.character, expected.character);
  EXPECT_EQ(static_cast<int>(actual.code), static_cast<int>(expected.code));
}

TEST_F(KeyboardTest, ExtendedKeysTranslateThroughTheTableOfTheScrollLockState) {
  struct Case {
    const char* key;
    KeyCode normal;
    KeyCode scroll_lock;
  };
  const Case cases[] = {
      {"<Home>", KeyCode::KeyHome, KeyCode::KeyMark},
      {"<Up>", KeyCode::KeyUp, KeyCode::KeyScrollUp},
      {"<PgUp>", KeyCode::KeyScrollUp, KeyCode::KeyTop},
      {"<Left>", KeyCode::KeyLeft, KeyCode::KeyScrollLeft},
      {"<Right>", KeyCode::KeyRight, KeyCode::KeyScrollRight},
      {"<End>", KeyCode::KeyEnd, KeyCode::KeyToMark},
      {"<Down>", KeyCode::KeyDown, KeyCode::KeyScrollDown},
      {"<PgDn>", KeyCode::KeyScrollDown, KeyCode::KeyBottom},
      {"<C-PgDn>", KeyCode::KeyBottom, KeyCode::KeyBottom},
      {"<C-PgUp>", KeyCode::KeyTop, KeyCode::KeyTop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Keys(c.key);
    ExpectKey(Next(), Code(c.normal));
  }
  // From here the same keys go through the other table: PgUp changes from scrolling to the top of
  // the text, which Ctrl-PgUp gives in either state.
  Toggle(shift_state::kScrollLock);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Keys(c.key);
    ExpectKey(Next(), Code(c.scroll_lock));
  }
  EXPECT_TRUE(Tones().empty());
}

TEST_F(KeyboardTest, EditingKeysOfTheNormalTable) {
  const std::pair<const char*, KeyCode> cases[] = {
      {"<Ins>", KeyCode::KeyInsert},      {"<Del>", KeyCode::KeyDelete},
      {"<C-Left>", KeyCode::KeyCtrlLeft}, {"<C-Right>", KeyCode::KeyCtrlRight},
      {"<C-End>", KeyCode::KeyCtrlEnd},   {"<C-Home>", KeyCode::KeyCtrlHome},
      {"<BS>", KeyCode::KeyBackspace},    {"<C-z>", KeyCode::KeyUndo},
  };
  for (const auto& [key, code] : cases) {
    SCOPED_TRACE(key);
    Keys(key);
    ExpectKey(Next(), Code(code));
  }
}

// each key is refused with one short low tone; the "z" after it comes through
TEST_F(KeyboardTest, KeysWithoutMeaningAreRefusedAndNeverReturned) {
  struct Case {
    const char* keys;
    bool scroll_lock;
  };
  const Case cases[] = {
      {"<S-F1>", false},  {"<S-F10>", false},   {"<C-F5>", false},  {"<A-F1>", false},
      {"<A-F10>", false}, {"<C-Enter>", false}, {"<xFF>", false},   {"<x80>", false},
      {"<xFE>", false},   {"<S-Tab>", false},   {"<F3>", false},    {"<Ins>", true},
      {"<Del>", true},    {"<C-Left>", true},   {"<C-Home>", true},
  };
  // F3 is in the list because no function is assigned in this test, so its slot is empty. The last
  // four rows are keys that the normal table accepts and the scroll lock table does not.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    if (c.scroll_lock) Toggle(shift_state::kScrollLock);
    Keys(std::string(c.keys) + "z");
    ExpectKey(Next(), Key::Character('z'));
    EXPECT_EQ(Tones(), (std::vector<ToneRecord>{kShortLow}));
    if (c.scroll_lock) {
      // Toggle flips the state rather than setting it, so it has to be flipped back before the
      // next case. WatchToggles then has the editor take note at once.
      Toggle(shift_state::kScrollLock);
      WatchToggles(ed());
    }
  }
}

TEST_F(KeyboardTest, ExtendAsciiAdmitsTheUpperHalfButNever0xFF) {
  ed().profile.SetEditOption(edit_option::kExtendAscii, true);
  Keys("<x80><xFE><xFF>z");
  EXPECT_EQ(Next().character, 0x80);
  EXPECT_EQ(Next().character, 0xFE);
  EXPECT_EQ(Next().character, 'z');
  EXPECT_EQ(Tones(), (std::vector<ToneRecord>{kShortLow}));
}

TEST_F(KeyboardTest, UpperCaseTurnsOnlyLettersIntoCapitals) {
  ed().profile.SetEditOption(edit_option::kUpperCase, true);
  // '{' follows 'z' in ASCII. A range one too long, or a cleared 0x20 bit on any character, would
  // turn it into '['.
  Keys("aZ1{");
  EXPECT_EQ(Next().character, 'A');
  EXPECT_EQ(Next().character, 'Z');
  EXPECT_EQ(Next().character, '1');
  EXPECT_EQ(Next().character, '{');
}

TEST_F(KeyboardTest, InsWithScrollLockIsRefusedButTheToggleAndShapeFollow) {
  const ScanLines insert = ed().screen.video->insert_shape;
  const ScanLines overtype = ed().screen.video->overtype_shape;
  Toggle(shift_state::kScrollLock);
  Keys("<Ins>z");
  ExpectKey(Next(), Key::Character('z'));
  EXPECT_EQ(Tones(), (std::vector<ToneRecord>{kShortLow}));
  // The key is refused, but the insert state has changed all the same, and the cursor shape and
  // the letter on row 25 must agree with it.
  EXPECT_TRUE(InsertOn(ed()));
  EXPECT_EQ(console_.CursorStart(), insert.start);
  EXPECT_EQ(console_.CursorEnd(), insert.end);
  EXPECT_EQ(Text(25, 77, 80), "  SI");

  // Turns insert off without a key; the shape and the letter have to follow here too.
  InsertOff(ed());
  EXPECT_FALSE(InsertOn(ed()));
  EXPECT_EQ(console_.CursorStart(), overtype.start);
  EXPECT_EQ(Text(25, 77, 80), "  S ");
}

TEST_F(KeyboardTest, InsReturnsKeyInsertWithTheToggleAlreadySeen) {
  Keys("<Ins>");
  ExpectKey(Next(), Code(KeyCode::KeyInsert));
  EXPECT_TRUE(InsertOn(ed()));
  EXPECT_EQ(ed().screen.shape, CursorShape::Insert);
  // The toggle flips on each press, so the second Ins returns to overtype.
  Keys("<Ins>");
  Next();
  EXPECT_FALSE(InsertOn(ed()));
  EXPECT_EQ(ed().screen.shape, CursorShape::Overtype);
}

TEST_F(KeyboardTest, FunctionKeysAddressTheCurrentKeySet) {
  AssignKey(ed(), 15, FunctionId::Screen);
  ShowKeySet(ed(), 1);
  Keys("<F5>z");  // slot 15 holds a disabled function
  EXPECT_EQ(Next().character, 'z');
  EXPECT_EQ(Tones(), (std::vector<ToneRecord>{kShortLow}));
  EnableKey(ed(), 15);
  Keys("<F5>");
  const Key k = Next();
  ASSERT_TRUE(k.IsFunctionKey());
  EXPECT_EQ(k.KeyNumber(), 15);
  // A function key's code is 0x28 plus its slot, so slot 15 gives 0x37.
  EXPECT_EQ(static_cast<int>(k.code), 0x28 + 15);
  EXPECT_TRUE(Tones().empty());
}

TEST_F(KeyboardTest, AFunctionKeyOnAnEmptyOrDisabledSlotIsRefused) {
  AssignKey(ed(), 12, FunctionId::CancelLines);
  AssignKey(ed(), 15, FunctionId::Screen);
  EnableKey(ed(), 15);
  ShowKeySet(ed(), 1);
  Keys("<F2><F1><F5>");  // F2: disabled, F1: empty slot 11
  // One call passes over both refused keys, which leaves two tones behind.
  const Key k = Next();
  ASSERT_TRUE(k.IsFunctionKey());
  EXPECT_EQ(k.KeyNumber(), 15);
  EXPECT_EQ(Tones(), (std::vector<ToneRecord>{kShortLow, kShortLow}));
}

TEST_F(KeyboardTest, DataMacroKeysNeedLoadedAndDefinedMacros) {
  Keys("<A-q>z");  // no macros at all
  EXPECT_EQ(Next().character, 'z');
  EXPECT_EQ(Tones(), (std::vector<ToneRecord>{kShortLow}));

  DefineMacro(0, data_macro::kPhrase);  // A
  Keys("<A-q>z");                       // Q (16) is not defined
  EXPECT_EQ(Next().character, 'z');
  EXPECT_EQ(Tones(), (std::vector<ToneRecord>{kShortLow}));

  DefineMacro(16, data_macro::kPhrase);
  // Macro indexes run from A at 0 to Z at 25, then along the digit keys from '1' at 26 to '0' at
  // 35.
  DefineMacro(35, data_macro::kFileName);
  DefineMacro(26, data_macro::kPhrase);
  struct Case {
    const char* key;
    KeyCode code;
    int index;
  };
  const Case cases[] = {
      {"<A-q>", KeyCode::KeyPhraseMacro, 16}, {"<A-Q>", KeyCode::KeyPhraseMacro, 16},
      {"<A-0>", KeyCode::KeyFileMacro, 35},   {"<A-1>", KeyCode::KeyPhraseMacro, 26},
      {"<A-a>", KeyCode::KeyPhraseMacro, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Keys(c.key);
    ExpectKey(Next(), Code(c.code));
    // The key code tells only the kind of macro; which one was chosen is left in selected_macro.
    EXPECT_EQ(ed().ui.selected_macro, c.index);
  }
  EXPECT_TRUE(Tones().empty());
}

TEST_F(KeyboardTest, RedirectedKeysComeFromStandardInputUntil0x1A) {
  // F1 in the redirected input needs an enabled function in slot 1, or it would be refused instead
  // of returned.
  AssignKey(ed(), 1, FunctionId::Keys0);
  EnableKey(ed(), 1);
  ed().ui.RedirectedKeys = 1;
  // A 0x1B or a 0 byte introduces a two-byte key. The literal is split because 'e' and 'b' are hex
  // digits and would be taken into the escape before them, and the sv suffix keeps the 0 byte from
  // ending the text.
  console_.PushStandardInput(
      "a\x1bY\x1b"
      "e\x1bp"
      "\x00\x48"
      "b\x1a"sv);
  // the redirected 0x1A only ends the redirected keys; Ctrl-Z from the
  // keyboard is UNDO
  Keys("<C-z>c");
  EXPECT_EQ(Next().character, 'a');
  const Key f1 = Next();
  ASSERT_TRUE(f1.IsFunctionKey());
  EXPECT_EQ(f1.KeyNumber(), 1);
  ExpectKey(Next(), Code(KeyCode::KeyHome));
  ExpectKey(Next(), Code(KeyCode::KeyInsert));
  ExpectKey(Next(), Code(KeyCode::KeyUp));
  EXPECT_EQ(Next().character, 'b');
  // The 0x1A has not been read yet. The next call meets it, clears the flag and goes on to the
  // keyboard without returning a key for it.
  EXPECT_NE(ed().ui.RedirectedKeys, 0);
  ExpectKey(Next(), Code(KeyCode::KeyUndo));  // from the keyboard
  EXPECT_EQ(ed().ui.RedirectedKeys, 0);
  EXPECT_EQ(Next().character, 'c');
}

TEST_F(KeyboardTest, TheEndOfStandardInputHandsOverToTheKeyboard) {
  ed().ui.RedirectedKeys = 1;
  console_.PushStandardInput("x");
  Keys("y");
  EXPECT_EQ(Next().character, 'x');
  // Finding standard input at its end clears the flag, and the same call takes the key from the
  // keyboard.
  EXPECT_EQ(Next().character, 'y');
  EXPECT_EQ(ed().ui.RedirectedKeys, 0);
}

TEST_F(KeyboardTest, AKeyClearsAShowingMessageAndStillActs) {
  RestoreRow25(ed());
  ErrorMessage(ed(), "Oops.\n");
  Tones();
  Keys("<Down>");
  ExpectKey(Next(), Code(KeyCode::KeyDown));
  EXPECT_FALSE(MessageShowing());
  EXPECT_EQ(Text(25, 1, 2), "01");

  // a refused key clears it as well
  ErrorMessage(ed(), "Oops again.\n");
  Keys("<C-Enter>q");
  EXPECT_EQ(Next().character, 'q');
  EXPECT_FALSE(MessageShowing());
}

TEST_F(KeyboardTest, ToggleChangesAreDrawnAtOnceEvenOverAMessage) {
  RestoreRow25(ed());
  // Ninety characters fill the row up to column 80, so the state letters must overwrite the end of
  // the message.
  ErrorMessage(ed(), std::string(90, 'x') + "\n");
  SetCursor(ed(), 4, 9);
  Toggle(shift_state::kCapsLock | shift_state::kNumLock);
  EXPECT_FALSE(WatchToggles(ed()));
  EXPECT_EQ(Text(25, 76, 80), "xCN  ");
  EXPECT_EQ(AttrAt(25, 77), Attr(1));
  EXPECT_TRUE(MessageShowing());
  // Drawing the letters must not leave the cursor on row 25.
  EXPECT_EQ(DriverCursorRow(ed()), 4);
  EXPECT_EQ(DriverCursorColumn(ed()), 9);

  // not drawn while an operation keeps the letters off row 25
  ed().screen.BottomLineFlags |= bottom_line::kStateLettersOff;
  // The toggles change at once, but the row keeps its old letters while the flag is set.
  NumAndScrollLockOff(ed());
  EXPECT_EQ(Text(25, 77, 80), "CN  ");
  ed().screen.BottomLineFlags &= static_cast<uint8_t>(~bottom_line::kStateLettersOff);
  // Redrawing the row, now with letters allowed, shows the state as it is: num lock went off and
  // caps lock stayed.
  ClearMessage(ed());
  EXPECT_EQ(Text(25, 77, 80), "C   ");
}

TEST(CaseTest, RangesChangeOnlyLetters) {
  // '@' and '[' are the neighbours of 'A' and 'Z', and 0x84 lies outside ASCII; a wrong bound or a
  // wider idea of a letter would change them.
  uint8_t bytes[] = {'a', 'Z', '1', 0x84, 'm', '@', '['};
  UpperCaseRange(bytes, 7);
  EXPECT_EQ(std::string(bytes, bytes + 7), "AZ1\x84M@[");
  LowerCaseRange(bytes, 6);
  EXPECT_EQ(std::string(bytes, bytes + 7), "az1\x84m@[");
  EXPECT_EQ(ToUpperCase('`'), '`');
  EXPECT_EQ(ToUpperCase('{'), '{');
}

}  // namespace
}  // namespace scrivon::testing
