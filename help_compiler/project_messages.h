// The numbers of the messages about project files and the files they name,
// as help authors know them from the Windows 3.1 help compiler, with the
// warning level of each warning. The texts are written where the messages
// are given.
#pragma once

namespace project_message {

// Errors: the help file is not written.
constexpr int kFileNotFound = 1230;           // a topic file, header or baggage file
constexpr int kIncludesTooDeep = 2010;        // #include nested more than 5 deep
constexpr int kCommentUnclosed = 2030;        // /* without */ at the end of a file
constexpr int kIncludeSyntax = 2050;          // #include without <name> or "name"
constexpr int kBracketMissing = 2091;         // [SECTION without ]
constexpr int kSectionMissing = 2111;         // a line before the first heading
constexpr int kOptionSyntax = 2131;           // not option=value, or a value the option does not take
constexpr int kAliasSyntax = 2141;            // not context=context
constexpr int kAliasChain = 2161;             // an alias names another alias
constexpr int kIncompleteLine = 2151;         // a [MAP] or [WINDOWS] line without its parts
constexpr int kUnrecognizedText = 2171;       // an unknown option, text after a heading or a [MAP] entry
constexpr int kSectionUnrecognized = 2191;    // [NAME] that is no section
constexpr int kLineTooLong = 2214;            // a line longer than 2047 characters
constexpr int kNoFiles = 2305;                // [FILES] missing or empty
constexpr int kBuildExpressionInvalid = 3076; // BUILD= that is no expression of tags
constexpr int kBuildTagUndefined = 3095;      // BUILD= names a tag not in [BUILDTAGS]

// Warnings, with their levels (WARNING=1 shows level 1 only, 3 shows all).
constexpr int kOptionsNotFirst = 2273;        // [OPTIONS] after [FILES] or [BITMAPS]
constexpr int kOptionsNotFirstLevel = 3;
constexpr int kSectionRepeated = 2291;        // a section heading given twice
constexpr int kSectionRepeatedLevel = 1;
constexpr int kTooManyBuildTags = 3011;       // more than 32 build tags
constexpr int kTooManyBuildTagsLevel = 1;
constexpr int kBuildTagTooLong = 3031;        // a build tag longer than 32
constexpr int kBuildTagTooLongLevel = 1;
constexpr int kBuildTagInvalid = 3051;        // a build tag with other than A-Z 0-9 _
constexpr int kBuildTagInvalidLevel = 1;
constexpr int kBuildTagRepeated = 3133;       // a build tag given twice
constexpr int kBuildTagRepeatedLevel = 3;

// Ours: an option or value that this compiler reads but does not carry into
// the help file yet. Outside the ranges of the Windows compiler's messages.
constexpr int kNotYet = 9001;
constexpr int kNotYetLevel = 1;
// Ours too (errors): the help file could not be written; the project named
// is a help file (the output would overwrite it).
constexpr int kCannotWrite = 9003;
constexpr int kProjectIsHelpFile = 9004;
// Ours (error): no topic to build, in the topic files or after BUILD=.
constexpr int kNoTopics = 9006;
constexpr int kOldPhraseFile = 9011;         // OLDKEYPHRASE: the phrases of an earlier build reused
constexpr int kOldPhraseFileLevel = 3;
constexpr int kCannotWritePhraseFile = 9012;  // the help file stands; the next build chooses again
constexpr int kCannotWritePhraseFileLevel = 1;

}  // namespace project_message
