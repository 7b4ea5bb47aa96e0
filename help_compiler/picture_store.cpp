#include "help_compiler/picture_store.h"

#include "help_compiler/bmp_reader.h"
#include "help_compiler/file_lookup.h"
#include "help_compiler/picture_file.h"
#include "help_compiler/topic_messages.h"
#include "help_compiler/whole_file.h"

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The last part of a name written with '\\' or '/' between folders.
std::string_view FileName(std::string_view name) {
  std::size_t cut = name.find_last_of("\\/");
  return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

}  // namespace

int PictureStore::Number(std::string_view name) const {
  auto found = numbers.find(Lower(name));
  return found == numbers.end() ? -1 : found->second;
}

std::string FindPicture(const Project& project, std::string_view name) {
  for (const ProjectName& listed : project.bitmaps) {
    if (!listed.path.empty() && Lower(FileName(listed.name)) == Lower(FileName(name))) return listed.path;
  }
  Project folders;
  folders.folder = project.folder;
  folders.roots = project.bitmap_roots.empty() ? project.roots : project.bitmap_roots;
  return FindProjectFile(folders, name);
}

void AddPictureUses(const Topic& topic, std::uint32_t index, std::vector<PictureUse>& uses) {
  std::vector<PiecePlace> found;
  for (const PiecePlace& place : PlacesOf(topic, true, found)) {
    const Inline& piece = topic.paragraphs[place.paragraph].content[place.piece];
    uses.push_back({piece.text, Lower(piece.text), piece.source_line, index});
  }
}

void PictureCollector::Add(const Topic& topic, Diagnostics& diagnostics) {
  std::vector<PictureUse> uses;
  AddPictureUses(topic, 0, uses);
  for (const PictureUse& use : uses) Add(topic.file, topic.number, use, diagnostics);
}

void PictureCollector::Add(const std::string& file, int number, const PictureUse& use, Diagnostics& diagnostics) {
  namespace tm = topic_message;
  const std::string& key = use.key;
  if (store_.numbers.count(key)) return;
  if (!problems_.count(key)) {
    std::string path = FindPicture(project_, use.name);
    std::string bytes;
    std::string problem;
    if (path.empty()) {
      problem = "not found";
    } else if (auto known = by_path_.find(path); known != by_path_.end()) {
      store_.numbers[key] = known->second;
      return;
    } else if (!ReadWholeFile(path, bytes)) {
      problem = "cannot be read";
    } else {
      BmpResult bmp = ReadBmp(bytes);
      if (!bmp.ok()) {
        problem = "is not a picture this compiler reads (" + bmp.error + ")";
      } else {
        auto same = by_content_.find(bytes);
        int picture = same != by_content_.end() ? same->second : static_cast<int>(store_.files.size());
        if (same == by_content_.end()) {
          store_.files.push_back(PictureFileBytes(bmp.image));
          by_content_[bytes] = picture;
        }
        by_path_[path] = picture;
        store_.numbers[key] = picture;
        return;
      }
    }
    problems_[key] = problem;
  }
  if (!told_.insert({file, key}).second) return;
  const std::string& problem = problems_[key];
  bool missing = problem == "not found";
  diagnostics.Warning(missing ? tm::kPictureNotFound : tm::kPictureUnreadable,
                      missing ? tm::kPictureNotFoundLevel : tm::kPictureUnreadableLevel,
                      {file, 0, number, use.source_line}, "picture '" + use.name + "' " + problem + ": left out");
}

PictureStore PictureCollector::NumbersFor(const std::vector<PictureUse>& uses) const {
  PictureStore numbers;
  for (const PictureUse& use : uses)
    if (auto number = store_.numbers.find(use.key); number != store_.numbers.end()) numbers.numbers.insert(*number);
  return numbers;
}

PictureStore StorePictures(const Project& project, const HelpModel& model, Diagnostics& diagnostics) {
  PictureCollector pictures(project);
  for (const Topic& topic : model.topics) pictures.Add(topic, diagnostics);
  return std::move(pictures.store());
}
