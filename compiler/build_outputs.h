// The outputs of a build, written to temporary files beside them and
// renamed over them once every pass has succeeded, so that a failed build
// leaves the last good outputs as they were.
//
// While a BuildOutputs is active, the writers open the temporary file of
// an output named as the build names it; messages and the project file
// keep the final names. Without one, outputs are written in place.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/files.h"
#include "platform/os/temp_file.h"

class BuildOutputs {
 public:
  // Active until destroyed; removes the temporary files that were not
  // committed.
  explicit BuildOutputs(std::initializer_list<std::string> outputs);
  ~BuildOutputs();
  BuildOutputs(const BuildOutputs&) = delete;
  BuildOutputs& operator=(const BuildOutputs&) = delete;

  // Renames the temporary files over the outputs, in the order given.
  // Gives the index of the output whose rename failed, or the number of
  // outputs when all were renamed.
  size_t Commit();

 private:
  friend bool StageOutput(const std::string& name, const std::string*& temp_path);
  friend bool IsBuildOutput(const FileIdentity& identity);

  struct Output {
    std::string name;      // as the build names it
    std::string resolved;  // as found on disk
    bool exists = false;
    FileIdentity identity;  // of what the name reaches now, when it exists
    TempFile* temp = nullptr;  // in temps_, once staged
    FileIdentity temp_identity;
  };
  bool Stage(Output& output);

  std::vector<Output> outputs_;
  std::unique_ptr<TempFile[]> temps_;  // one for each output, in one allocation
  bool swept_ = false;  // the dead writers' temporary files removed
  BuildOutputs* previous_;
};

// The file to open for the output `name`: its temporary file while a build
// stages it (made at the first call), whose path `temp_path` points to and
// which needs no look-up; else null, and the name itself is opened. False
// when the output cannot be made: its folder is missing or not writable,
// or it is not a regular file (a folder, a pipe, a device), which is never
// opened.
bool StageOutput(const std::string& name, const std::string*& temp_path);

// Whether `identity` is one of the active build's outputs, as they were
// when it began, or one of its temporary files: a script that includes one
// would read what the build writes.
bool IsBuildOutput(const FileIdentity& identity);
