// The model of topics: what the topic files meant, independent of RTF and of
// the help file's bytes. The topic file reader fills it; the layout and the
// writer read it; the round-trip tests compare it with what a reader of the
// finished help file finds.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A face of a topic file's font table. Faces of all topic files are merged:
// the same name and family is one face.
struct FontFace {
  std::string name;
  // The family as the help file stores it: 0 unknown, 1 modern, 2 roman,
  // 3 swiss, 4 script, 5 decorative.
  int family = 0;
  bool operator==(const FontFace&) const = default;
};

// Character formatting of a run. Underline, double underline and strike mean a
// hotspot when hidden text follows them; otherwise they are just the look.
struct CharacterFormat {
  int face = 0;          // index into HelpModel::faces
  int half_points = 24;  // \fs
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool double_underline = false;
  bool strike = false;
  bool small_caps = false;
  std::optional<std::uint32_t> colour;  // 0xRRGGBB; none: the automatic colour
  bool operator==(const CharacterFormat&) const = default;
  auto operator<=>(const CharacterFormat&) const = default;
};

// (A byte each: a large topic file's model holds millions of pieces.)
enum class HotspotKind : std::uint8_t { Jump, Popup, Macro };
enum class PicturePlacement : std::uint8_t { Character, Left, Right };  // bmc, bml, bmr

enum class InlineKind : std::uint8_t {
  Text,               // `text` in `format`
  LineBreak,          // \line
  Tab,                // \tab
  NonBreakingSpace,   // \~
  NonBreakingHyphen,  // \_
  Picture,            // \{bmc file\}: `text` is the file name
  HotspotBegin,       // `hotspot` and its `text`: context string or macro
  HotspotEnd,
};

// A jump or pop-up's target beyond its context string: a secondary window
// (ctx>win) and another help file (ctx@file).
struct HotspotTarget {
  std::string window;
  std::string file;
};

// One piece of a paragraph, in reading order. A hotspot is the content
// between a HotspotBegin and its HotspotEnd.
struct Inline {
  std::string text;  // Windows-1252 bytes
  CharacterFormat format;
  InlineKind kind = InlineKind::Text;
  HotspotKind hotspot = HotspotKind::Jump;
  PicturePlacement placement = PicturePlacement::Character;
  // A hotspot shown without underline and colour (%ctx).
  bool hidden = false;
  int source_line = 0;
  // Few hotspots have a window or file: kept apart, shared by copies.
  std::shared_ptr<const HotspotTarget> target;

  const std::string& window() const { return target ? target->window : NoName(); }
  const std::string& file() const { return target ? target->file : NoName(); }

 private:
  static const std::string& NoName() {
    static const std::string none;
    return none;
  }
};

enum class Alignment { Left, Center, Right };

enum class TabKind { Left, Right, Center };
struct TabStop {
  int position = 0;  // twips
  TabKind kind = TabKind::Left;
  bool operator==(const TabStop&) const = default;
};

struct Paragraph;

// One row of a table (\trowd ... \row), in twips: the left edge of the
// first cell (\trleft), half the space between the cells' text (\trgaph),
// each cell's right edge (\cellx), and the paragraphs of each cell.
struct TableRow {
  int left = 0;
  int gap = 0;
  std::vector<int> right_edges;
  std::vector<std::vector<Paragraph>> cells;
};

struct Paragraph {
  Alignment alignment = Alignment::Left;
  // Spacing and indents in twips (\sb \sa \sl \li \ri \fi), 0 for none.
  int space_before = 0;
  int space_after = 0;
  int line_spacing = 0;
  int left_indent = 0;
  int right_indent = 0;
  int first_indent = 0;
  std::vector<TabStop> tabs;  // \tx, in the order given
  bool non_scrolling = false; // \keepn at the topic's start
  std::vector<Inline> content;
  CharacterFormat mark_format;  // at the paragraph mark: an empty line's height
  int source_line = 0;
  std::vector<TableRow> table_row;  // one row when the paragraph is a table row
};

// A footnote's text (or one keyword of it) with the line it stands on.
struct SourceText {
  std::string text;
  int source_line = 0;
  bool operator==(const SourceText&) const = default;
};

// Where a piece of a topic stands: paragraphs[paragraph].content[piece].
struct PiecePlace {
  std::uint32_t paragraph = 0;
  std::uint32_t piece = 0;
  bool operator==(const PiecePlace&) const = default;
};

struct Topic {
  std::string file;  // the topic file, as the project file names it
  int number = 0;    // 1 for the file's first topic (the topic of messages)
  int source_line = 0;
  std::vector<SourceText> context_strings;  // # footnotes
  std::optional<SourceText> title;          // $ footnote
  std::vector<SourceText> keywords;         // K footnotes, split at ';'
  std::vector<SourceText> browse;           // + footnotes: "sequence:order"
  std::vector<SourceText> entry_macros;     // ! footnotes
  std::vector<SourceText> build_tags;       // * footnotes
  // Footnotes of other letters, split at ';' as K footnotes are: the keyword
  // tables that the project's MULTIKEY letters name.
  std::vector<std::pair<char, SourceText>> letter_keywords;
  std::vector<Paragraph> paragraphs;
  // The jumps and pop-ups among the paragraphs' pieces (not in table rows),
  // and the pictures, in order, when `places_known`: the reader finds them
  // while the topic is at hand, so that the names check and the picture
  // store need not go through the text.
  bool places_known = false;
  std::vector<PiecePlace> hotspots;
  std::vector<PiecePlace> pictures;
};

// Finds the places of the jumps, pop-ups and pictures of `topic`.
inline void FindPlaces(const Topic& topic, std::vector<PiecePlace>& hotspots, std::vector<PiecePlace>& pictures) {
  // Counted first: a topic's places are kept in room of their number.
  std::size_t hotspot_count = 0, picture_count = 0;
  for (const Paragraph& paragraph : topic.paragraphs)
    for (const Inline& piece : paragraph.content) {
      hotspot_count += piece.kind == InlineKind::HotspotBegin && piece.hotspot != HotspotKind::Macro;
      picture_count += piece.kind == InlineKind::Picture;
    }
  hotspots.reserve(hotspots.size() + hotspot_count);
  pictures.reserve(pictures.size() + picture_count);
  for (std::size_t p = 0; p < topic.paragraphs.size(); ++p) {
    const std::vector<Inline>& content = topic.paragraphs[p].content;
    for (std::size_t i = 0; i < content.size(); ++i) {
      PiecePlace place{static_cast<std::uint32_t>(p), static_cast<std::uint32_t>(i)};
      if (content[i].kind == InlineKind::HotspotBegin && content[i].hotspot != HotspotKind::Macro)
        hotspots.push_back(place);
      else if (content[i].kind == InlineKind::Picture)
        pictures.push_back(place);
    }
  }
}

// The places of the jumps and pop-ups of `topic` (or with `pictures`, of
// its pictures): those it knows, or those found in `found` for a topic
// that does not know them.
inline const std::vector<PiecePlace>& PlacesOf(const Topic& topic, bool pictures, std::vector<PiecePlace>& found) {
  if (topic.places_known) return pictures ? topic.pictures : topic.hotspots;
  std::vector<PiecePlace> hotspot_places, picture_places;
  FindPlaces(topic, hotspot_places, picture_places);
  found = std::move(pictures ? picture_places : hotspot_places);
  return found;
}

struct HelpModel {
  std::vector<FontFace> faces;
  std::vector<Topic> topics;  // in the order of [FILES], then of each file

  // The index of `face`, added when it is new.
  int AddFace(const FontFace& face) {
    for (std::size_t i = 0; i < faces.size(); ++i)
      if (faces[i] == face) return static_cast<int>(i);
    faces.push_back(face);
    return static_cast<int>(faces.size() - 1);
  }
};
