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

void PictureCollector::Add(const Topic& topic, Diagnostics& diagnostics) {
  namespace tm = topic_message;
  std::vector<PiecePlace> found;
  for (const PiecePlace& place : PlacesOf(topic, true, found)) {
    const Inline& piece = topic.paragraphs[place.paragraph].content[place.piece];
    std::string key = Lower(piece.text);
    if (store_.numbers.count(key)) continue;
    if (!problems_.count(key)) {
      std::string path = FindPicture(project_, piece.text);
      std::string bytes;
      std::string problem;
      if (path.empty()) {
        problem = "not found";
      } else if (auto known = by_path_.find(path); known != by_path_.end()) {
        store_.numbers[key] = known->second;
        continue;
      } else if (!ReadWholeFile(path, bytes)) {
        problem = "cannot be read";
      } else {
        BmpResult bmp = ReadBmp(bytes);
        if (!bmp.ok()) {
          problem = "is not a picture this compiler reads (" + bmp.error + ")";
        } else {
          auto same = by_content_.find(bytes);
          int number = same != by_content_.end() ? same->second : static_cast<int>(store_.files.size());
          if (same == by_content_.end()) {
            store_.files.push_back(PictureFileBytes(bmp.image));
            by_content_[bytes] = number;
          }
          by_path_[path] = number;
          store_.numbers[key] = number;
          continue;
        }
      }
      problems_[key] = problem;
    }
    if (!told_.insert({topic.file, key}).second) continue;
    const std::string& problem = problems_[key];
    bool missing = problem == "not found";
    diagnostics.Warning(missing ? tm::kPictureNotFound : tm::kPictureUnreadable,
                        missing ? tm::kPictureNotFoundLevel : tm::kPictureUnreadableLevel,
                        {topic.file, 0, topic.number, piece.source_line},
                        "picture '" + piece.text + "' " + problem + ": left out");
  }
}

PictureStore PictureCollector::NumbersFor(const std::vector<Topic>& topics) const {
  PictureStore numbers;
  std::vector<PiecePlace> found;
  for (const Topic& topic : topics)
    for (const PiecePlace& place : PlacesOf(topic, true, found)) {
      std::string key = Lower(topic.paragraphs[place.paragraph].content[place.piece].text);
      if (auto number = store_.numbers.find(key); number != store_.numbers.end()) numbers.numbers.insert(*number);
    }
  return numbers;
}

PictureStore StorePictures(const Project& project, const HelpModel& model, Diagnostics& diagnostics) {
  PictureCollector pictures(project);
  for (const Topic& topic : model.topics) pictures.Add(topic, diagnostics);
  return std::move(pictures.store());
}
