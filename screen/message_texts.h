// Message texts that several parts of the editor show: one home for each,
// so that every place says it byte for byte alike.
#pragma once

#include "screen/messages.h"

namespace scrivon {

inline constexpr Template kBelowMinimumMessage =
    "Text buffer free space BELOW MINIMUM. NO MORE changes.\n";
inline constexpr Template kReadOnlyMessage = "Input file is READ ONLY, cannot modify.\n";
// a character with no byte left for it, in a text whose glyphs would spell
// characters were it kept as its UTF-8 bytes
inline constexpr Template kUnkeptCharacterMessage =
    "Character NOT accepted: the text's glyphs would spell characters.\n";
inline constexpr Template kNotAllowedMessage = "Requested function is NOT ALLOWED on this line.\n";
inline constexpr Template kTooManyParametersMessage = "TOO MANY parameters in this command.\n";
inline constexpr Template kFileNotFoundMessage = "Requested file NOT found.\n";
inline constexpr Template kNoFileSpecificationMessage = "File specification is NOT defined.\n";
inline constexpr Template kNoFreeSpaceMessage =
    "NOT enough free space for this operation. Request cancelled.\n";
inline constexpr Template kTextEmptyMessage = "Text buffer is EMPTY. Request cancelled.\n";
inline constexpr Template kSpaceShortageMessage =
    "Formatting terminated by buffer space shortage.\n";
// a file name typed in a command or a field
inline constexpr Template kNameRequiredMessage = "File name is required.\n";
inline constexpr Template kInvalidDriveMessage = "INVALID disk drive specified.\n";
inline constexpr Template kInvalidNameMessage = "INVALID file name specified.\n";
inline constexpr Template kNotUniqueMessage = "File name must be UNIQUE.\n";
// the two blanks are filled with the drive letter
inline constexpr Template kDirectoryFullMessage = "Diskette Directory on Drive   is FULL!!\n";
// a file read lost NUL bytes, lone CRs or the text after an inner 0x1A
inline constexpr char kDroppedWarningText[] =
    "\x1b\x05WARNING:\x1b\x00 Some bytes were DROPPED in reading the file."
    " Press any key to continue.\n";
inline constexpr Template kDroppedWarningMessage{kDroppedWarningText,
                                                 sizeof kDroppedWarningText - 1};
inline constexpr Template kReformatMergedQuestion = "Re-format merged text? {Y or N} \x10 \n";
// nnnnn: the number of lines split (the text holds a NUL: its size is
// given)
inline constexpr char kSplitWarningText[] =
    "\x1b\x05WARNING:\x1b\x00 nnnnn lines were SPLIT due to excess length."
    " Press any key to continue.\n";
inline constexpr Template kSplitWarningMessage{kSplitWarningText, sizeof kSplitWarningText - 1};
// in place of the split warning when long lines are read as pieces
inline constexpr Template kPiecesMessage = "Long lines are shown in pieces of 254 columns.\n";

}  // namespace scrivon
