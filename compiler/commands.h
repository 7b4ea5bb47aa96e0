// The metascript's command words.
#pragma once

#include <string_view>

enum class Command : unsigned char {
  None,  // not a command: topic text for the topic file pass
  Include,
  Topic, Title, Keyword,
  Ul, UlBold, UlItalic, UlBoldItal,
  Bold, Italic, BoldItal, Browse, TMacro, Bitmap, LBitmap, RBitmap,
  FontSize, CFore,
  Link, Pop, BMLink, MacroLink,
  HpjOpt, HpjFiles, HpjMap, HpjBtag, HpjConfig, HpjBitmap, HpjAlias, HpjWin, HpjBaggage,
};

// The command's word, such as ".TOPIC".
std::string_view CommandWord(Command command);
