// generate_metascript: writes a large, realistic metascript for the
// benchmark, seeded so that the same seed and size always give the same
// bytes.
//
//   generate_metascript [--seed N] [--size MB] [--mode MODE] [--files N] [--crlf]
//                       [--project-files] FOLDER
//
// MODE is one of
//   topics         (default) topics with titles, keywords, browse sequences,
//                  formatting, hotspots, pictures, comments and .HPJ
//                  commands, spread over a chain of --files files (8 unless
//                  told) that .INCLUDE each other;
//   long-line      a topic whose text is one line of the whole size;
//   tiny-includes  a chain of files of about 200 bytes each.
//
// The metascript is FOLDER/bench.src; the included files are partN.src
// beside it. --project-files also writes what the project file of a
// `topics` metascript names (headers, pictures, a second topic file), for
// the help compiler. The total number of bytes of the metascript is printed
// on standard output. A MB here is 1,000,000 bytes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// A small generator with a fixed algorithm (splitmix64), so that the output
// does not depend on the standard library's distributions.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // A number in [0, n).
  size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(Next() % n); }
  bool Chance(unsigned percent) { return Below(100) < percent; }

 private:
  uint64_t state_;
};

constexpr std::string_view kWords[] = {
    "the",      "help",     "file",     "topic",    "window",   "menu",     "button",
    "press",    "select",   "choose",   "open",     "close",    "save",     "print",
    "document", "page",     "text",     "font",     "colour",   "picture",  "link",
    "jump",     "popup",    "macro",    "browse",   "keyword",  "index",    "search",
    "contents", "setting",  "option",   "dialog",   "box",      "list",     "field",
    "value",    "name",     "folder",   "drive",    "program",  "editor",   "compiler",
    "project",  "section",  "header",   "number",   "context",  "string",   "title",
    "and",      "or",       "to",       "of",       "in",       "for",      "with",
    "when",     "you",      "can",      "is",       "a",        "this",     "that",
    "each",     "every",    "then",     "first",    "next",     "last",     "new",
    "old",      "user",     "author",   "example",  "step",     "note",     "warning",
    "tip",      "command",  "line",     "word",     "mark",     "table",    "row",
};

constexpr std::string_view kPictures[] = {"logo.bmp", "arrow.bmp", "note.wmf", "tip.dib",
                                          "step1.bmp", "screen.bmp", "icon.wmf"};
constexpr std::string_view kMacros[] = {"Back()", "History()", "Contents()", "Search()",
                                        "BrowseButtons()", "CloseWindow(`main')", "Exit()"};

// Writes one file of the metascript, buffering its text.
class ScriptFile {
 public:
  ScriptFile(const std::string& path, bool crlf) : crlf_(crlf) {
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
      std::perror(path.c_str());
      std::exit(1);
    }
  }
  ~ScriptFile() {
    Flush();
    if (std::fclose(file_) != 0) {
      std::perror("close");
      std::exit(1);
    }
  }
  ScriptFile(const ScriptFile&) = delete;
  ScriptFile& operator=(const ScriptFile&) = delete;

  // Adds `text`, which ends in a newline unless it is the file's last line.
  void Add(std::string_view text) {
    for (char c : text) {
      if (c == '\n' && crlf_) Put('\r');
      Put(c);
    }
    if (buffer_.size() >= (1 << 20)) Flush();
  }
  uint64_t size() const { return written_ + buffer_.size(); }

 private:
  void Put(char c) { buffer_ += c; }
  void Flush() {
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
      std::perror("write");
      std::exit(1);
    }
    written_ += buffer_.size();
    buffer_.clear();
  }

  std::FILE* file_;
  bool crlf_;
  std::string buffer_;
  uint64_t written_ = 0;
};

std::string_view Word(Random& random) { return kWords[random.Below(std::size(kWords))]; }
std::string_view Picture(Random& random) { return kPictures[random.Below(std::size(kPictures))]; }
std::string_view Macro(Random& random) { return kMacros[random.Below(std::size(kMacros))]; }

std::string Words(Random& random, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) text += ' ';
    text += Word(random);
  }
  return text;
}

std::string Capitalised(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 32);
  return text;
}

std::string TopicName(size_t number) {
  char name[32];
  std::snprintf(name, sizeof name, "t%06zu", number);
  return name;
}

// Items separated by ';', as .BOLD, .KEYWORD and .BITMAP take them.
template <typename Item>
std::string Items(Random& random, size_t count, Item item) {
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) text += ';';
    text += item(random);
  }
  return text;
}

// A line of topic text of about 40 to 90 characters, now and then with an
// RTF control word of the author's own.
std::string TextLine(Random& random) {
  std::string line = Capitalised(Words(random, 6 + random.Below(8)));
  if (random.Chance(8)) line += " {\\b " + std::string(Word(random)) + "}";
  if (random.Chance(4)) line += " \\line";
  return line + (random.Chance(50) ? "." : ",") + "\n";
}

// One command line within a paragraph: formatting, a hotspot, a picture, a
// comment or a project file line.
std::string CommandLine(Random& random, size_t topics) {
  std::string target = TopicName(1 + random.Below(topics));
  std::string words = Words(random, 1 + random.Below(4));
  switch (random.Below(20)) {
    case 0: return ".BOLD " + Items(random, 1 + random.Below(3), Word) + "\n";
    case 1: return ".ITALIC " + words + "\n";
    case 2: return ".BOLDITAL " + words + "\n";
    case 3: return ".UL " + words + "\n";
    case 4: return ".ULBOLD " + words + "\n";
    case 5: return ".ULITALIC " + words + "\n";
    case 6: return ".ULBOLDITAL " + words + "\n";
    case 7: return ".FONTSIZE " + std::to_string(8 + 2 * random.Below(8)) + "\n";
    case 8: return ".CFORE " + std::to_string(random.Below(17)) + "\n";
    case 9: case 10: return ".LINK " + target + " \" " + words + " \"\n";
    case 11: return ".POP " + target + " \"" + words + "\"\n";
    case 12: return ".POP " + target + " \"" + std::string(Picture(random)) + "\"\n";
    case 13: return ".BMLINK " + target + " \"" + std::string(Picture(random)) + "\"\n";
    case 14: return ".MACROLINK " + std::string(Macro(random)) + " \" " + words + " \"\n";
    case 15: return ".BITMAP " + Items(random, 1 + random.Below(2), Picture) + "\n";
    case 16: return (random.Chance(50) ? ".LBITMAP " : ".RBITMAP ") + std::string(Picture(random)) + "\n";
    case 17: return "; " + words + "\n";
    case 18: return "  ;" + words + "\n";
    default: return random.Chance(50) ? ".HPJALIAS a_" + target + "=" + target + "\n"
                                      : ".HPJMAP map" + std::to_string(random.Below(100)) + ".h\n";
  }
}

// The project file lines a help project sets once, at its start.
void ProjectLines(ScriptFile& out) {
  out.Add("; Benchmark metascript, written by generate_metascript.\n"
          ".HPJOPT TITLE=Benchmark Help\n"
          ".HPJOPT COMPRESS=0\n"
          ".HPJOPT WARNING=3\n"
          ".HPJFILES extra.rtf\n"
          ".HPJMAP bench_ids.h\n"
          ".HPJBTAG ADVANCED\n"
          ".HPJCONFIG BrowseButtons()\n"
          ".HPJBITMAP logo.bmp\n"
          ".HPJWIN main=\"Benchmark\",(0,0,1023,1023),,,(192,192,192)\n"
          ".HPJBAGGAGE data.bin\n\n");
}

// `scale` times as many paragraphs as usual: larger topics, fewer of them.
void Topic(ScriptFile& out, Random& random, size_t number, size_t topics, size_t scale) {
  std::string name = TopicName(number);
  std::string topic = ".TOPIC " + name + "\n";
  if (random.Chance(90)) topic += ".TITLE " + Capitalised(Words(random, 2 + random.Below(4))) + "\n";
  topic += ".KEYWORD " + Items(random, 1 + random.Below(4), Word) + "\n";
  topic += ".BROWSE seq:" + std::to_string(number) + "\n";
  if (random.Chance(10)) topic += ".TMACRO " + Items(random, 1 + random.Below(2), Macro) + "\n";
  size_t paragraphs = (2 + random.Below(5)) * scale;
  for (size_t p = 0; p < paragraphs; ++p) {
    size_t lines = 3 + random.Below(6);
    for (size_t l = 0; l < lines; ++l) {
      topic += random.Chance(35) ? CommandLine(random, topics) : TextLine(random);
    }
    topic += "\n";
  }
  out.Add(topic);
}

// About how many bytes one topic takes, to spread the topic names.
constexpr uint64_t kTopicBytes = 1500;
// A help file holds at most 65,535 [MAP] numbers, and the compile gives
// every topic one: for the help compiler, larger sizes get larger topics.
constexpr uint64_t kMostMappedTopics = 60000;

std::string PartName(size_t number) { return "part" + std::to_string(number) + ".src"; }
std::string FileName(size_t index) { return index == 0 ? "bench.src" : PartName(index); }

// The paragraphs a topic has, in multiples of the usual number.
size_t TopicScale(uint64_t size, bool project_files) {
  uint64_t topics = size / kTopicBytes;
  return project_files && topics > kMostMappedTopics ? (topics + kMostMappedTopics - 1) / kMostMappedTopics : 1;
}

uint64_t Topics(const std::string& folder, uint64_t size, size_t files, Random& random,
                bool crlf, size_t scale) {
  size_t topics = std::max<uint64_t>(1, size / kTopicBytes / scale);
  size_t number = 0;
  uint64_t total = 0;
  for (size_t f = 0; f < files; ++f) {
    ScriptFile out(folder + "/" + FileName(f), crlf);
    if (f == 0) ProjectLines(out);
    uint64_t goal = size * (f + 1) / files;
    while (total + out.size() < goal) Topic(out, random, ++number, std::max(topics, number), scale);
    if (f + 1 < files) out.Add(".INCLUDE " + PartName(f + 1) + "\n");
    total += out.size();
  }
  return total;
}

uint64_t LongLine(const std::string& folder, uint64_t size, Random& random, bool crlf) {
  ScriptFile out(folder + "/bench.src", crlf);
  ProjectLines(out);
  out.Add(".TOPIC long\n.TITLE One very long line\n");
  std::string piece;
  while (out.size() + 1 < size) {
    piece = Words(random, 64) + ' ';
    uint64_t room = size - 1 - out.size();
    if (piece.size() > room) piece.resize(room);
    out.Add(piece);
  }
  out.Add("\n");
  return out.size();
}

uint64_t TinyIncludes(const std::string& folder, uint64_t size, Random& random, bool crlf) {
  constexpr uint64_t kTinyBytes = 200;
  size_t files = std::max<uint64_t>(1, size / kTinyBytes);
  uint64_t total = 0;
  for (size_t f = 0; f < files; ++f) {
    ScriptFile out(folder + "/" + FileName(f), crlf);
    out.Add(".TOPIC " + TopicName(f + 1) + "\n");
    out.Add(TextLine(random));
    out.Add(CommandLine(random, files));
    out.Add(TextLine(random));
    if (f + 1 < files) out.Add(".INCLUDE " + PartName(f + 1) + "\n");
    total += out.size();
  }
  return total;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
      std::fclose(file) != 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
}

void PutLittleEndian(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A 16 by 16 picture of one bit a pixel, a Windows bitmap file.
std::string SmallBitmap(unsigned pattern) {
  constexpr uint32_t kSide = 16, kRow = 4, kPixels = kSide * kRow, kOffset = 14 + 40 + 8;
  std::string out = "BM";
  PutLittleEndian(out, kOffset + kPixels, 4);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, kOffset, 4);
  PutLittleEndian(out, 40, 4);
  PutLittleEndian(out, kSide, 4);
  PutLittleEndian(out, kSide, 4);
  PutLittleEndian(out, 1, 2);  // planes
  PutLittleEndian(out, 1, 2);  // bits a pixel
  for (int i = 0; i < 6; ++i) PutLittleEndian(out, i == 4 ? 2 : 0, 4);  // no compression, 2 colours
  PutLittleEndian(out, 0x00000000, 4);
  PutLittleEndian(out, 0x00FFFFFF, 4);
  for (uint32_t row = 0; row < kSide; ++row) PutLittleEndian(out, (pattern * (row + 1)) & 0xFFFF, 4);
  return out;
}

// The files the project file of a `topics` metascript names beside the
// sources, so that the help compiler can build it: the [MAP] headers, the
// second topic file, the baggage and the pictures that Windows bitmaps can
// hold (the metafiles stay missing).
void ProjectFiles(const std::string& folder, size_t topics) {
  for (int i = 0; i < 100; ++i) WriteFile(folder + "/map" + std::to_string(i) + ".h", "/* map " + std::to_string(i) + " */\n");
  std::string ids;
  for (size_t t = 1; t <= std::min<size_t>(topics, 100); ++t) ids += "#define " + TopicName(t) + " " + std::to_string(t) + "\n";
  WriteFile(folder + "/bench_ids.h", ids);
  WriteFile(folder + "/extra.rtf",
            "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\n"
            "#{\\footnote extra_topic}${\\footnote Extra}\\fs20 The second topic file.\\par\n}\n");
  WriteFile(folder + "/data.bin", std::string(256, 'd'));
  unsigned pattern = 0x5A5A;
  for (std::string_view picture : kPictures)
    if (picture.ends_with(".bmp") || picture.ends_with(".dib"))
      WriteFile(folder + "/" + std::string(picture), SmallBitmap(pattern += 0x1111));
}

[[noreturn]] void Usage() {
  std::fprintf(stderr,
               "usage: generate_metascript [--seed N] [--size MB] "
               "[--mode topics|long-line|tiny-includes] [--files N] [--crlf] [--project-files] FOLDER\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t seed = 1;
  double megabytes = 10;
  std::string mode = "topics";
  size_t files = 8;
  bool crlf = false;
  bool project_files = false;
  std::string folder;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    bool has_value = i + 1 < argc;
    if (arg == "--seed" && has_value) {
      seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--size" && has_value) {
      megabytes = std::strtod(argv[++i], nullptr);
    } else if (arg == "--mode" && has_value) {
      mode = argv[++i];
    } else if (arg == "--files" && has_value) {
      files = std::max<size_t>(1, std::strtoull(argv[++i], nullptr, 10));
    } else if (arg == "--crlf") {
      crlf = true;
    } else if (arg == "--project-files") {
      project_files = true;
    } else if (!arg.starts_with("-") && folder.empty()) {
      folder = arg;
    } else {
      Usage();
    }
  }
  if (folder.empty() || megabytes <= 0) Usage();

  Random random(seed);
  uint64_t size = static_cast<uint64_t>(megabytes * 1e6);
  uint64_t total = 0;
  if (mode == "topics") {
    size_t scale = TopicScale(size, project_files);
    total = Topics(folder, size, files, random, crlf, scale);
    if (project_files) ProjectFiles(folder, std::max<uint64_t>(1, size / kTopicBytes / scale));
  } else if (mode == "long-line") {
    total = LongLine(folder, size, random, crlf);
  } else if (mode == "tiny-includes") {
    total = TinyIncludes(folder, size, random, crlf);
  } else {
    Usage();
  }
  std::printf("%llu\n", static_cast<unsigned long long>(total));
  return 0;
}
