#include "compiler/commands.h"

#include <utility>

namespace {

constexpr std::pair<std::string_view, Command> kWords[] = {
    {".INCLUDE", Command::Include},     {".TOPIC", Command::Topic},
    {".TITLE", Command::Title},         {".KEYWORD", Command::Keyword},
    {".UL", Command::Ul},               {".ULBOLD", Command::UlBold},
    {".ULITALIC", Command::UlItalic},   {".ULBOLDITAL", Command::UlBoldItal},
    {".BOLD", Command::Bold},           {".ITALIC", Command::Italic},
    {".BOLDITAL", Command::BoldItal},   {".BROWSE", Command::Browse},
    {".TMACRO", Command::TMacro},       {".BITMAP", Command::Bitmap},
    {".LBITMAP", Command::LBitmap},     {".RBITMAP", Command::RBitmap},
    {".FONTSIZE", Command::FontSize},   {".CFORE", Command::CFore},
    {".LINK", Command::Link},           {".POP", Command::Pop},
    {".BMLINK", Command::BMLink},       {".MACROLINK", Command::MacroLink},
    {".HPJOPT", Command::HpjOpt},       {".HPJFILES", Command::HpjFiles},
    {".HPJMAP", Command::HpjMap},       {".HPJBTAG", Command::HpjBtag},
    {".HPJCONFIG", Command::HpjConfig}, {".HPJBITMAP", Command::HpjBitmap},
    {".HPJALIAS", Command::HpjAlias},   {".HPJWIN", Command::HpjWin},
    {".HPJBAGGAGE", Command::HpjBaggage},
};

}  // namespace

std::string_view CommandWord(Command command) {
  for (const auto& [name, known] : kWords) {
    if (known == command) return name;
  }
  return {};
}
