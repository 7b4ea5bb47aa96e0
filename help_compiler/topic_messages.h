// The numbers of the messages about topic files, context strings and the
// names that must resolve to topics, as help authors know them from the
// Windows 3.1 help compiler, with the warning level of each warning. The texts
// are written where the messages are given.
#pragma once

#include <cstddef>

namespace topic_message {

// Errors: the help file is not written.
constexpr int kBrokenRtf = 4639;  // a group left open at the end of the file
constexpr int kBeyondLimits = 9007;  // ours: more fonts or [MAP] numbers than a help file holds

// Warnings, with their levels.
constexpr int kContextRepeated = 4011;  // a context string given to a second topic
constexpr int kContextRepeatedLevel = 1;
constexpr int kContextInvalid = 4031;   // other than 0-9 A-Z a-z . _, or empty
constexpr int kContextInvalidLevel = 1;
constexpr int kContentsUnresolved = 4056;  // CONTENTS= names no topic
constexpr int kContentsUnresolvedLevel = 1;
constexpr int kContextTooLong = 4072;   // more than 255 characters
constexpr int kContextTooLongLevel = 1;
constexpr int kMapUnresolved = 4098;    // a [MAP] or [ALIAS] name no topic defines
constexpr int kMapUnresolvedLevel = 1;
constexpr int kJumpUnresolved = 4113;   // a jump or pop-up to no topic
constexpr int kJumpUnresolvedLevel = 3;
constexpr int kHashConflict = 4131;     // two context strings with one hash
constexpr int kHashConflictLevel = 1;
constexpr int kFootnoteTooLong = 4211;  // footnote text over 1023 characters
constexpr int kFootnoteTooLongLevel = 1;
constexpr int kWindowUnknown = 4151;    // ctx>win names no [WINDOWS] window
constexpr int kWindowUnknownLevel = 1;
constexpr int kBuildTagUndeclared = 4612;  // a * footnote's tag not in [BUILDTAGS]
constexpr int kBuildTagUndeclaredLevel = 1;
constexpr int kNonScrollAfterScroll = 4813;  // \keepn after the scrolling text
constexpr int kNonScrollAfterScrollLevel = 1;
constexpr int kPictureNotFound = 4792;  // a picture file found nowhere
constexpr int kPictureNotFoundLevel = 1;
constexpr int kPictureUnreadable = 4793;  // a picture file that is no .BMP read here
constexpr int kPictureUnreadableLevel = 1;

// Ours, outside the ranges of the Windows compiler's messages: control words
// this compiler skips (one message a file), and what it reads but does not
// carry into the help file yet (the same number as for project options).
constexpr int kTableTooComplex = 4652;  // a table row the help file cannot hold
constexpr int kTableTooComplexLevel = 1;
constexpr int kTooManyColumns = 4671;   // more than 32 columns
constexpr int kTooManyColumnsLevel = 1;
constexpr std::size_t kMaxTableColumns = 32;
constexpr std::size_t kMaxTableRowText = 30000;

constexpr int kUnknownControlWords = 9002;
constexpr int kUnknownControlWordsLevel = 3;
constexpr int kNotYet = 9001;
constexpr int kNotYetLevel = 1;
constexpr int kEmbeddedWindow = 9005;  // \{ewc ...\}: not carried
constexpr int kEmbeddedWindowLevel = 1;

constexpr std::size_t kMaxFootnoteLength = 1023;

}  // namespace topic_message
