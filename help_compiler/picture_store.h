// The pictures the topics place: each found on disk, read and stored once as
// |bm<n>, however often and under whatever spelling of its name it is used.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "help_compiler/diagnostics.h"
#include "help_compiler/help_model.h"
#include "help_compiler/project.h"

struct PictureStore {
  std::vector<std::string> files;  // the content of |bm0, |bm1, ...

  // The number of the picture a topic names, -1 when it could not be stored.
  int Number(std::string_view name) const;

  std::map<std::string, int> numbers;  // by name in lower case
};

// Where a picture named by a topic file is: a [BITMAPS] line naming it (by its
// file name); else the BMROOT folders in order; without BMROOT, the ROOT
// folders; without either, the project file's folder. Empty when not found.
std::string FindPicture(const Project& project, std::string_view name);

// A picture that a topic places: the name as written, in lower case (the
// store's key) and the line. `topic`: the topic's place in a list.
struct PictureUse {
  std::string name;
  std::string key;
  int source_line = 0;
  std::uint32_t topic = 0;
};

// The pictures that `topic` places, in order, each marked as `index`.
void AddPictureUses(const Topic& topic, std::uint32_t index, std::vector<PictureUse>& uses);

// The pictures of topics given one after another: each found and read at
// its first use; a picture that is missing or cannot be read is a warning
// naming the topic file, the topic and the line, given once a topic file,
// and is left out.
class PictureCollector {
 public:
  explicit PictureCollector(const Project& project) : project_(project) {}
  void Add(const Topic& topic, Diagnostics& diagnostics);
  // The same for a picture that a topic of `file`, numbered `number`,
  // places: the pictures of a topic found while it was at hand elsewhere.
  void Add(const std::string& file, int number, const PictureUse& use, Diagnostics& diagnostics);
  // The numbers of the pictures of `uses` (no files), for a layout that
  // runs while more pictures are added.
  PictureStore NumbersFor(const std::vector<PictureUse>& uses) const;
  PictureStore& store() { return store_; }

 private:
  const Project& project_;
  PictureStore store_;
  std::map<std::string, int> by_path_;     // a file found under several names
  std::map<std::string, int> by_content_;  // identical files
  std::map<std::string, std::string> problems_;  // by name: why it is left out
  std::set<std::pair<std::string, std::string>> told_;  // (topic file, name)
};

// Every picture of `model`, as PictureCollector stores them.
PictureStore StorePictures(const Project& project, const HelpModel& model, Diagnostics& diagnostics);
