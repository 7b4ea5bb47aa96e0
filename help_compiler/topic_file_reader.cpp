#include "help_compiler/topic_file_reader.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "help_compiler/rtf_tokenizer.h"
#include "help_compiler/topic_messages.h"

namespace {

enum class Destination { Body, FontTable, ColourTable, Footnote, Skipped };

struct GroupState {
  CharacterFormat format;
  bool hidden = false;
  Alignment alignment = Alignment::Left;
  Destination destination = Destination::Body;
  int opened_topic = 0;  // where the group's brace stands
  int opened_line = 0;
};

bool IsHotspotStyle(const CharacterFormat& f) { return f.underline || f.double_underline || f.strike; }

std::string Trim(std::string_view s) {
  std::size_t begin = s.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  std::size_t end = s.find_last_not_of(" \t");
  return std::string(s.substr(begin, end - begin + 1));
}

bool StartsWithIgnoringCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != prefix[i]) return false;
  }
  return true;
}

// Destinations whose text is no part of the help text.
const std::set<std::string> kSkippedDestinations = {
    "stylesheet", "info", "header", "footer", "headerl", "headerr", "headerf", "footerl",
    "footerr", "footerf", "pict", "object", "filetbl", "listtable", "listoverridetable", "revtbl"};

// Control words read without effect on the help text.
const std::set<std::string> kIgnoredWords = {"rtf", "ansi", "mac", "pc", "pca", "fcharset", "fprq",
                                            "deflang", "widowctrl", "chftn", "up", "nowidctlpar",
                                            "sectd", "ftnbj"};

const std::map<std::string, int> kFamilies = {{"fnil", 0},    {"froman", 2},  {"fswiss", 3},
                                               {"fmodern", 1}, {"fscript", 4}, {"fdecor", 5},
                                               {"ftech", 0},   {"fbidi", 0}};

class TopicFileReader {
 public:
  TopicFileReader(std::string_view rtf, std::string name, HelpModel& model, Diagnostics& diagnostics)
      : tokens_(rtf), name_(std::move(name)), model_(model), diagnostics_(diagnostics) {}

  bool Read() {
    groups_.push_back(GroupState{});
    groups_.back().format.face = -1;  // the default font, known after the font table
    for (RtfToken token = tokens_.Next(); token.kind != RtfTokenKind::End; token = tokens_.Next()) {
      line_ = token.line;
      switch (token.kind) {
        case RtfTokenKind::GroupStart:
          groups_.push_back(groups_.back());
          groups_.back().opened_topic = topic_number_;
          groups_.back().opened_line = line_;
          break;
        case RtfTokenKind::GroupEnd: EndGroup(); break;
        case RtfTokenKind::ControlWord: ControlWord(token); break;
        case RtfTokenKind::ControlSymbol: ControlSymbol(token.word[0]); break;
        case RtfTokenKind::Text: Character(token.byte); break;
        case RtfTokenKind::End: break;
      }
    }
    if (groups_.size() > 1) {
      // The innermost open group names the place to look, unless it is the
      // document's own group: then its closing brace is what is missing.
      bool document = groups_.size() == 2;
      int topic = document ? std::max(1, topic_number_ - (topic_ ? 0 : 1)) : groups_.back().opened_topic;
      int line = document ? line_ : groups_.back().opened_line;
      diagnostics_.Error(topic_message::kBrokenRtf, {name_, 0, topic, line},
                         "a group is left open at the end of the file");
      return false;
    }
    EndTopic();
    if (unknown_words_ > 0)
      diagnostics_.Warning(topic_message::kUnknownControlWords, topic_message::kUnknownControlWordsLevel,
                           {name_, 0, 0, first_unknown_line_},
                           std::to_string(unknown_words_) + " unknown control word(s) skipped, the first \\" +
                               first_unknown_);
    return true;
  }

 private:
  GroupState& State() { return groups_.back(); }

  void EndGroup() {
    if (groups_.size() <= 1) return;  // an extra closing brace: nothing to close
    GroupState ending = groups_.back();
    groups_.pop_back();
    if (ending.destination == Destination::Footnote && groups_.back().destination != Destination::Footnote)
      EndFootnote();
    if (ending.destination == Destination::FontTable && groups_.back().destination != Destination::FontTable)
      EndFontEntry();
  }

  // --- control words -----------------------------------------------------

  void ControlWord(const RtfToken& token) {
    const std::string& w = token.word;
    int p = token.parameter.value_or(-1);
    bool on = !token.parameter || *token.parameter != 0;
    GroupState& s = State();
    if (s.destination == Destination::Skipped) return;
    if (s.destination == Destination::FontTable) return FontTableWord(w, p);
    if (s.destination == Destination::ColourTable) return ColourTableWord(w, p);
    if (s.destination == Destination::Footnote) {
      if (w == "tab") footnote_ += ' ';
      return;  // formatting inside a footnote says nothing
    }

    if (w == "fonttbl") s.destination = Destination::FontTable;
    else if (w == "colortbl") {
      s.destination = Destination::ColourTable;
      colours_.clear();
      colour_ = {};
    } else if (w == "footnote") BeginFootnote();
    else if (kSkippedDestinations.count(w)) s.destination = Destination::Skipped;
    else if (w == "deff") default_font_ = p;
    else if (w == "par") EndParagraph();
    else if (w == "page") EndTopic();
    else if (w == "line") Piece(InlineKind::LineBreak);
    else if (w == "tab") Piece(InlineKind::Tab);
    else if (w == "pard") s.alignment = Alignment::Left;
    else if (w == "qc") s.alignment = Alignment::Center;
    else if (w == "ql") s.alignment = Alignment::Left;
    else if (w == "plain") {
      s.format = DefaultFormat();
      s.hidden = false;
    } else if (w == "b") s.format.bold = on;
    else if (w == "i") s.format.italic = on;
    else if (w == "ul") s.format.underline = on;
    else if (w == "ulnone") s.format.underline = s.format.double_underline = false;
    else if (w == "uldb") s.format.double_underline = on;
    else if (w == "strike") s.format.strike = on;
    else if (w == "scaps") s.format.small_caps = on;
    else if (w == "v") s.hidden = on;
    else if (w == "fs") s.format.half_points = p > 0 ? p : 24;
    else if (w == "f") s.format.face = FaceOf(p);
    else if (w == "cf") s.format.colour = p >= 0 && static_cast<std::size_t>(p) < colours_.size()
                                               ? colours_[p]
                                               : std::nullopt;
    else if (kIgnoredWords.count(w)) {
    } else Unknown(w);
  }

  void ControlSymbol(char c) {
    GroupState& s = State();
    if (c == '*') {
      s.destination = Destination::Skipped;
      return;
    }
    if (s.destination == Destination::Skipped) return;
    switch (c) {
      case '{':
        if (s.destination == Destination::Body && Picture()) return;
        Character('{');
        return;
      case '}':
      case '\\': Character(c); return;
      case '~':
        if (s.destination == Destination::Body) Piece(InlineKind::NonBreakingSpace);
        else Character(' ');
        return;
      case '_':
        if (s.destination == Destination::Body) Piece(InlineKind::NonBreakingHyphen);
        else Character('-');
        return;
      case '-': return;  // an optional hyphen: the viewer wraps lines itself
      case '\n': ControlWord({RtfTokenKind::ControlWord, "par", std::nullopt, 0, line_}); return;
      default: Unknown(std::string(1, c));
    }
  }

  void Unknown(const std::string& word) {
    if (unknown_words_++ == 0) {
      first_unknown_ = word;
      first_unknown_line_ = line_;
    }
  }

  // --- the font and colour tables ---------------------------------------

  void FontTableWord(const std::string& w, int p) {
    if (w == "f") {
      EndFontEntry();
      font_number_ = p;
      font_family_ = 0;
      font_name_.clear();
    } else if (auto it = kFamilies.find(w); it != kFamilies.end()) {
      font_family_ = it->second;
    }
  }

  void EndFontEntry() {
    if (font_number_ < 0) return;
    std::string name = Trim(font_name_);
    if (!name.empty() && name.back() == ';') name = Trim(name.substr(0, name.size() - 1));
    faces_[font_number_] = model_.AddFace({name, font_family_});
    font_number_ = -1;
    font_name_.clear();
  }

  void ColourTableWord(const std::string& w, int p) {
    std::uint32_t v = static_cast<std::uint32_t>(std::clamp(p, 0, 255));
    std::uint32_t rgb = colour_.value_or(0);
    if (w == "red") colour_ = (rgb & 0x00FFFF) | v << 16;
    else if (w == "green") colour_ = (rgb & 0xFF00FF) | v << 8;
    else if (w == "blue") colour_ = (rgb & 0xFFFF00) | v;
  }

  int FaceOf(int font_number) {
    auto it = faces_.find(font_number);
    if (it != faces_.end()) return it->second;
    if (font_number != default_font_) return FaceOf(default_font_);
    return model_.AddFace({"Arial", 3});  // no font table: the viewer's usual face
  }

  CharacterFormat DefaultFormat() {
    CharacterFormat f;
    f.face = -1;
    return f;
  }

  // The current format, its face resolved.
  CharacterFormat Current() {
    CharacterFormat f = State().format;
    if (f.face < 0) f.face = FaceOf(default_font_);
    return f;
  }

  // --- text ----------------------------------------------------------------

  void Character(char c) {
    if (c == '\0') return;  // \'00: the help file's strings end at NUL, so it is no character
    GroupState& s = State();
    switch (s.destination) {
      case Destination::Skipped: return;
      case Destination::FontTable: font_name_ += c; return;
      case Destination::ColourTable:
        if (c == ';') {
          colours_.push_back(colour_);
          colour_ = {};
        }
        return;
      case Destination::Footnote: footnote_ += c; return;
      case Destination::Body: break;
    }
    if (c == '\t') return Piece(InlineKind::Tab);
    if (s.hidden) {
      if (candidate_ >= 0) hidden_ += c;
      return;  // hidden text that follows no hotspot is a comment
    }
    CharacterFormat format = Current();
    Paragraph& paragraph = OpenParagraph();
    VisibleContent(format);
    std::vector<Inline>& content = paragraph.content;
    if (!content.empty() && content.back().kind == InlineKind::Text && content.back().format == format &&
        static_cast<int>(content.size()) > closed_) {
      content.back().text += c;
      return;
    }
    Inline piece;
    piece.text = std::string(1, c);
    piece.format = format;
    piece.source_line = line_;
    content.push_back(std::move(piece));
  }

  // A picture reference \{bmc name\} (bml, bmr), read as raw text.
  bool Picture() {
    std::string_view rest = tokens_.Rest();
    if (rest.size() < 4 || !StartsWithIgnoringCase(rest, "bm") || (rest[3] != ' ' && rest[3] != '\t'))
      return false;
    PicturePlacement placement;
    switch (rest[2] | 0x20) {
      case 'c': placement = PicturePlacement::Character; break;
      case 'l': placement = PicturePlacement::Left; break;
      case 'r': placement = PicturePlacement::Right; break;
      default: return false;
    }
    std::size_t end = rest.find("\\}");
    if (end == std::string_view::npos) return false;
    std::string_view inside = rest.substr(4, end - 4);
    // A NUL would end the name inside the help file's strings: such a
    // reference is read as text, where NULs are dropped.
    if (inside.find_first_of(std::string_view("{}\\\0", 4)) != std::string_view::npos) return false;
    std::string name = Trim(inside);
    tokens_.Skip(end + 2);
    Inline piece;
    piece.kind = InlineKind::Picture;
    piece.text = name;
    piece.placement = placement;
    piece.format = Current();
    piece.source_line = line_;
    OpenParagraph();
    VisibleContent(piece.format);
    paragraph_->content.push_back(std::move(piece));
    return true;
  }

  void Piece(InlineKind kind) {
    if (State().hidden) return;
    Inline piece;
    piece.kind = kind;
    piece.format = Current();
    piece.source_line = line_;
    OpenParagraph();
    VisibleContent(piece.format);
    paragraph_->content.push_back(std::move(piece));
  }

  // Visible content in `format` follows: it ends a hotspot whose hidden text
  // was read, or starts the run that hidden text may turn into one.
  void VisibleContent(const CharacterFormat& format) {
    if (!hidden_.empty()) FinishHotspot();
    if (!IsHotspotStyle(format)) {
      candidate_ = -1;
      return;
    }
    if (candidate_ < 0) candidate_ = static_cast<int>(paragraph_->content.size());
    candidate_jump_ = format.double_underline || format.strike;
  }

  void FinishHotspot() {
    std::string target = Trim(hidden_);
    hidden_.clear();
    int start = candidate_;
    candidate_ = -1;
    if (start < 0 || !paragraph_ || target.empty()) return;
    std::vector<Inline>& content = paragraph_->content;
    Inline begin;
    begin.kind = InlineKind::HotspotBegin;
    begin.source_line = start < static_cast<int>(content.size()) ? content[start].source_line : line_;
    if (target[0] == '!') {
      begin.hotspot = HotspotKind::Macro;
      begin.text = Trim(target.substr(1));
    } else {
      begin.hotspot = candidate_jump_ ? HotspotKind::Jump : HotspotKind::Popup;
      begin.text = target;
    }
    for (std::size_t i = start; i < content.size(); ++i)
      content[i].format.underline = content[i].format.double_underline = content[i].format.strike = false;
    content.insert(content.begin() + start, std::move(begin));
    Inline end;
    end.kind = InlineKind::HotspotEnd;
    end.source_line = line_;
    content.push_back(std::move(end));
    closed_ = static_cast<int>(content.size());
  }

  // --- paragraphs and topics --------------------------------------------

  Topic& OpenTopic() {
    if (!topic_) {
      topic_.emplace();
      topic_->file = name_;
      topic_->number = topic_number_;
      topic_->source_line = line_;
    }
    return *topic_;
  }

  Paragraph& OpenParagraph() {
    if (!paragraph_) {
      OpenTopic();
      paragraph_.emplace();
      paragraph_->source_line = line_;
      closed_ = 0;
    }
    return *paragraph_;
  }

  void EndParagraph() {
    if (!hidden_.empty()) FinishHotspot();
    candidate_ = -1;
    Paragraph& paragraph = OpenParagraph();
    paragraph.alignment = State().alignment;
    paragraph.mark_format = Current();
    topic_->paragraphs.push_back(std::move(paragraph));
    paragraph_.reset();
  }

  void EndTopic() {
    if (paragraph_) EndParagraph();
    if (topic_) model_.topics.push_back(std::move(*topic_));
    topic_.reset();
    ++topic_number_;
  }

  // --- footnotes -----------------------------------------------------------

  // The footnote's mark is the character written just before its group.
  void BeginFootnote() {
    State().destination = Destination::Footnote;
    footnote_.clear();
    footnote_mark_ = 0;
    footnote_line_ = line_;
    if (!paragraph_ || paragraph_->content.empty()) return;
    Inline& last = paragraph_->content.back();
    if (last.kind != InlineKind::Text || last.text.empty()) return;
    footnote_mark_ = last.text.back();
    last.text.pop_back();
    if (last.text.empty()) {
      paragraph_->content.pop_back();
      if (candidate_ >= static_cast<int>(paragraph_->content.size())) candidate_ = -1;
    }
    if (paragraph_->content.empty()) paragraph_.reset();
  }

  void EndFootnote() {
    std::string text = Trim(footnote_);
    if (text.size() > topic_message::kMaxFootnoteLength) {
      diagnostics_.Warning(topic_message::kFootnoteTooLong, topic_message::kFootnoteTooLongLevel,
                           {name_, 0, topic_number_, footnote_line_},
                           "footnote longer than 1023 characters: cut");
      text.resize(topic_message::kMaxFootnoteLength);
    }
    Topic& topic = OpenTopic();
    SourceText value{text, footnote_line_};
    switch (footnote_mark_) {
      case '#': topic.context_strings.push_back(value); break;
      case '$':
        if (!topic.title) topic.title = value;
        break;
      case 'K':
        for (std::size_t begin = 0; begin <= text.size();) {
          std::size_t end = text.find(';', begin);
          if (end == std::string::npos) end = text.size();
          std::string keyword = Trim(std::string_view(text).substr(begin, end - begin));
          if (!keyword.empty()) topic.keywords.push_back({keyword, footnote_line_});
          begin = end + 1;
        }
        break;
      case '+': topic.browse.push_back(value); break;
      case '!':
        if (!text.empty()) topic.entry_macros.push_back(value);
        break;
      case '*': topic.build_tags.push_back(value); break;
      default: break;  // comments (@) and other footnotes
    }
  }

  RtfTokenizer tokens_;
  std::string name_;
  HelpModel& model_;
  Diagnostics& diagnostics_;
  std::vector<GroupState> groups_;
  int line_ = 1;

  std::map<int, int> faces_;  // the file's font numbers: faces of the model
  int default_font_ = 0;
  int font_number_ = -1;
  int font_family_ = 0;
  std::string font_name_;
  std::vector<std::optional<std::uint32_t>> colours_;
  std::optional<std::uint32_t> colour_;

  std::optional<Topic> topic_;
  std::optional<Paragraph> paragraph_;
  int topic_number_ = 1;
  int candidate_ = -1;  // where the underlined run before hidden text starts
  bool candidate_jump_ = false;
  int closed_ = 0;      // content before this index is inside a finished hotspot
  std::string hidden_;

  std::string footnote_;
  char footnote_mark_ = 0;
  int footnote_line_ = 0;

  int unknown_words_ = 0;
  std::string first_unknown_;
  int first_unknown_line_ = 0;
};

}  // namespace

bool ReadTopicFileText(std::string_view rtf, const std::string& name, HelpModel& model,
                       Diagnostics& diagnostics) {
  return TopicFileReader(rtf, name, model, diagnostics).Read();
}

bool ReadTopicFile(const std::string& path, const std::string& name, HelpModel& model,
                   Diagnostics& diagnostics) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    diagnostics.Error(1230, {name, 0, 0, 0}, "cannot read the topic file");
    return false;
  }
  std::string rtf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ReadTopicFileText(rtf, name, model, diagnostics);
}
