#include "compiler/topic_segment.h"

#include <algorithm>

#include "compiler/fragments.h"
#include "compiler/topic_file.h"
#include "resources/string_table.h"

namespace {

// What closes a topic before the next.
constexpr std::string_view kPage = "\\page\n";
// Its length in the text made, with CR LF.
constexpr size_t kPageLength = kPage.size() + 1;

}  // namespace

TopicSegment::TopicSegment() : text_(IDS_OUTPUT_WRITE) {}

bool TopicSegment::Make(int fd, size_t block) {
  out_ = &text_;
  text_.CreateInMemory(TextChunk::BlockSize() + TextChunk::BlockSize() / 4);  // a little more than its source
  in_topic_known_ = in_topic_ = title_known_ = has_title_ = false;
  name_.clear();
  // The chunk is read into the thread's own buffer, which stays in its
  // processor's cache from chunk to chunk; the segment keeps copies of the
  // little it needs of it later.
  static thread_local TextChunk chunk;
  bool read = chunk.ReadLines(fd, block, MostMade());
  Run(chunk);
  ends_input_ = chunk.ends_input();
  read_failed_ = chunk.read_failed();
  next_block_ = chunk.next_block();
  return read;
}

void TopicSegment::Write(int fd, size_t block, OutputFile& out, TopicState& topic, const MarkPlace& place,
                         WorkQueue* helpers) {
  out_ = &out;
  in_topic_known_ = title_known_ = true;
  in_topic_ = topic.InTopic;
  has_title_ = topic.TopicHasTitle;
  name_ = topic.TopicName;
  chunk_.ReadLines(fd, block, TextChunk::kNoLimit, helpers);
  Run(chunk_);
  ends_input_ = chunk_.ends_input();
  read_failed_ = chunk_.read_failed();
  next_block_ = chunk_.next_block();
  Update(topic);
  if (place.map == nullptr) return;
  // Written to the file: the line ends counted are the file's.
  for (const TopicMark& mark : marks_) Place(mark, mark.newlines + 1, place);
}

void TopicSegment::Run(const TextChunk& chunk) {
  title_at_ = page_at_ = std::string::npos;
  marks_.clear();
  mark_names_.clear();
  named_ = false;
  kept_.Clear();
  kept_all_ = true;
  has_include_ = false;
  include_line_.clear();

  const char* data = chunk.data();
  size_t size = chunk.size();
  size_t next = 0;
  size_t lines = 0;
  while (next < size && !out_->failed()) {
    size_t newline = chunk.NextNewline(next);
    size_t end = newline < size ? newline + 1 : size;
    std::string_view text(data + next, end - next);
    next = end;
    ++lines;
    if (StartsPlainLine(text[0])) {
      WriteText(text);
      continue;
    }
    ScriptLine line;
    line.NextLine = text;
    LineKind kind = ClassifyLine(text, line.command, line.StartNext);
    if (kind == LineKind::Comment) continue;
    if (kind == LineKind::Text) {
      WriteText(text);
      continue;
    }
    if (text.size() <= kLongestKeptLine) {
      kept_.Add(line.command, text);
    } else {
      kept_all_ = false;
    }
    if (line.command == Command::Include) {
      // An .INCLUDE ends the file: what follows it is never read.
      has_include_ = true;
      include_line_ = text;
      include_word_end_ = line.StartNext;
      break;
    }
    Dispatch(line, lines);
  }
  lines_ = lines;
}

size_t TopicSegment::Join(OutputFile& out, TopicState& topic, const MarkPlace& place) const {
  std::string_view text = text_.gathered();
  size_t ticket = 0;
  size_t from = 0;           // the text not yet written
  size_t from_newlines = 0;  // the line ends before it
  size_t next_mark = 0;
  // Writes the text up to `to`, which `to_newlines` line ends precede, and
  // places the topics and hotspots written in it.
  auto write_to = [&](size_t to, size_t to_newlines) {
    size_t before = out.newlines();
    ticket = std::max(ticket, out.WriteGathered(text.substr(from, to - from), to_newlines - from_newlines));
    for (; place.map != nullptr && next_mark < marks_.size() && marks_[next_mark].offset <= to; ++next_mark) {
      const TopicMark& mark = marks_[next_mark];
      Place(mark, before + mark.newlines - from_newlines + 1, place);
    }
    from = to;
    from_newlines = to_newlines;
  };
  // A title goes in where it is marked, when the topic has none yet.
  if (title_at_ != std::string::npos && !topic.TopicHasTitle) {
    write_to(title_at_, title_newlines_);
    CreateTitle(out, topic.TopicName);
  }
  // The close of the topic before stands in the text already, since there
  // nearly always is one; it goes out when there is none.
  if (page_at_ != std::string::npos && !topic.InTopic) {
    write_to(page_at_, page_newlines_);
    from = page_at_ + kPageLength;
    from_newlines = page_newlines_ + 1;
  }
  write_to(text.size(), text_.newlines());
  Update(topic);
  return ticket;
}

void TopicSegment::Update(TopicState& topic) const {
  if (in_topic_known_) topic.InTopic = in_topic_;
  if (title_known_) topic.TopicHasTitle = has_title_;
  if (named_) topic.TopicName = name_;
}

// `open` and `close` hold no newline but perhaps as their last character,
// as the rest of the line does.
void TopicSegment::WriteRest(std::string_view open, const ScriptLine& line, std::string_view close) {
  WriteLinePiece(*out_, open);
  WriteLinePiece(*out_, line.Rest());
  WriteLinePiece(*out_, close);
}

// Notes where the topic or hotspot of line `number` of the chunk is
// written, with its names.
void TopicSegment::Mark(size_t number, bool hotspot, std::string_view name, std::string_view text) {
  size_t offset = out_ == &text_ ? text_.gathered().size() : 0;
  marks_.push_back({offset, out_->newlines(), number, hotspot, mark_names_.size(), name.size(), text.size()});
  mark_names_ += name;
  mark_names_ += text;
}

// The same for a hotspot: its target (a context string or a macro) and its
// text without the spaces at its ends, as WriteHotspot reads them.
void TopicSegment::MarkHotspot(const ScriptLine& line, size_t number) {
  if (!keep_marks_) return;
  std::string_view target;
  size_t k = ParseView(line.NextLine, ' ', '\n', line.StartNext, target);
  std::string_view text;
  ParseView(line.NextLine, '"', '"', k + 1, text);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\n')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.remove_suffix(1);
  Mark(number, true, target, text);
}

// Adds `mark`, written on line `topic_line` of the topic file, to the map.
void TopicSegment::Place(const TopicMark& mark, size_t topic_line, const MarkPlace& place) const {
  std::string_view names =
      std::string_view(mark_names_).substr(mark.name_at, mark.name_size + mark.text_size);
  std::string_view name = names.substr(0, mark.name_size);
  size_t script_line = place.line_before + mark.line;
  if (mark.hotspot) {
    place.map->AddHotspot(topic_line, place.file, script_line, name, names.substr(mark.name_size));
  } else {
    place.map->AddTopic(topic_line, place.file, script_line, name);
  }
}

void TopicSegment::StartTopic(ScriptLine& line, size_t number) {
  if (!in_topic_known_) {
    page_at_ = text_.gathered().size();
    page_newlines_ = text_.newlines();
    WriteLine(text_, kPage);
  } else if (in_topic_) {
    WriteLine(*out_, kPage);
  }
  in_topic_known_ = in_topic_ = true;
  title_known_ = true;
  has_title_ = false;
  named_ = true;
  name_ = line.NextWord();
  if (keep_marks_) Mark(number, false, name_);
  WriteLine(*out_, "#{\\footnote ");
  WriteLine(*out_, name_);
  WriteLine(*out_, "}\n");
}

// A text line or a blank line.
void TopicSegment::WriteText(std::string_view text) {
  if (text == "\n") {
    WriteLine(*out_, "\\par\n");
    return;
  }
  if (!title_known_) {
    title_at_ = text_.gathered().size();
    title_newlines_ = text_.newlines();
  } else if (!has_title_) {
    CreateTitle(*out_, name_);
  }
  title_known_ = has_title_ = true;
  WriteLinePiece(*out_, text);
}

// Acts on a command line. The project file's commands belong to other
// passes: the topic file pass knows them and writes nothing.
void TopicSegment::Dispatch(ScriptLine& line, size_t number) {
  switch (line.command) {
    case Command::Link:
      MarkHotspot(line, number);
      WriteHotspot(*out_, line, CreateLink);
      break;
    case Command::Pop:
      MarkHotspot(line, number);
      WriteHotspot(*out_, line, CreatePopLink);
      break;
    case Command::Topic: StartTopic(line, number); break;
    case Command::Title:
      title_known_ = has_title_ = true;
      WriteRest("${\\footnote ", line, "}\n");
      break;
    case Command::Ul: WriteRest("{\\ul ", line, "}"); break;
    case Command::UlBold: WriteRest(" {\\ul\\b ", line, "} "); break;
    case Command::UlItalic: WriteRest(" {\\ul\\i ", line, "} "); break;
    case Command::UlBoldItal: WriteRest(" {\\ul\\b\\i ", line, "} "); break;
    case Command::Keyword: WriteRest("K{\\footnote ;", line, "}\n"); break;
    case Command::Bold: WriteItems(*out_, line, CreateBold); break;
    case Command::Italic: WriteItems(*out_, line, CreateItalic); break;
    case Command::BoldItal: WriteItems(*out_, line, CreateBoldItalic); break;
    case Command::Browse: WriteItems(*out_, line, CreateBrowse); break;
    case Command::FontSize: WriteFontSize(*out_, line); break;
    case Command::CFore: WriteColour(*out_, line); break;
    case Command::BMLink:
      MarkHotspot(line, number);
      WriteHotspot(*out_, line, CreateBMLink);
      break;
    case Command::Bitmap: WriteItems(*out_, line, CreateBitmap); break;
    case Command::LBitmap: WriteItems(*out_, line, CreateBitmapLeft); break;
    case Command::RBitmap: WriteItems(*out_, line, CreateBitmapRight); break;
    case Command::MacroLink:
      MarkHotspot(line, number);
      WriteHotspot(*out_, line, CreateMacroLink);
      break;
    case Command::TMacro: WriteItems(*out_, line, CreateTopicMacro); break;
    case Command::HpjOpt: case Command::HpjFiles: case Command::HpjBitmap:
    case Command::HpjConfig: case Command::HpjBaggage: case Command::HpjMap:
    case Command::HpjWin: case Command::HpjBtag: case Command::HpjAlias:
      break;
    case Command::None: case Command::Include:  // handled before
      break;
  }
}
