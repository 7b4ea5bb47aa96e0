// The pictures the topics place: each found on disk, read and stored once as
// |bm<n>, however often and under whatever spelling of its name it is used.
#pragma once

#include <map>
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

// Every picture of `model`; a picture that is missing or cannot be read is a
// warning naming the topic file, the topic and the line, given once a topic
// file, and is left out.
PictureStore StorePictures(const Project& project, const HelpModel& model, Diagnostics& diagnostics);
