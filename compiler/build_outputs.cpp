#include "compiler/build_outputs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/file_layer.h"

namespace {

BuildOutputs* g_active = nullptr;

}  // namespace

BuildOutputs::BuildOutputs(std::initializer_list<std::string> outputs) : previous_(g_active) {
  outputs_.reserve(outputs.size());
  temps_ = std::make_unique<TempFile[]>(outputs.size());
  for (const std::string& name : outputs) {
    Output output;
    output.name = name;
    output.resolved = ResolveName(name);
    struct stat info;
    if (!output.resolved.empty() && Files().Stat(output.resolved.c_str(), &info) == 0) {
      output.exists = true;
      output.identity = {info.st_dev, info.st_ino};
    }
    outputs_.push_back(std::move(output));
  }
  g_active = this;
}

BuildOutputs::~BuildOutputs() { g_active = previous_; }

bool BuildOutputs::Stage(Output& output) {
  if (output.temp) return true;
  if (output.resolved.empty()) return false;
  mode_t mode = 0666;
  bool keep_mode = false;
  struct stat info;
  if (Files().Lstat(output.resolved.c_str(), &info) == 0) {
    // A symbolic link is replaced by the new file, not written through.
    if (!S_ISLNK(info.st_mode)) {
      if (!S_ISREG(info.st_mode)) return false;
      if (Files().Access(output.resolved.c_str(), W_OK) != 0) return false;
      mode = info.st_mode & 07777;
      keep_mode = true;
    }
  }
  if (!swept_) {
    // Once for every output, at the first written: their folder is read
    // once, not once for each.
    std::vector<std::string> finals;
    finals.reserve(outputs_.size());
    for (const Output& each : outputs_) {
      if (!each.resolved.empty()) finals.push_back(each.resolved);
    }
    RemoveDeadTempFiles(finals);
    swept_ = true;
  }
  TempFile& temp = temps_[static_cast<size_t>(&output - outputs_.data())];
  if (!temp.Create(output.resolved, mode)) return false;
  // The umask cuts the mode of a new file; an existing output keeps its own.
  if (keep_mode) Files().Fchmod(temp.fd(), mode);
  if (Files().Fstat(temp.fd(), &info) == 0) output.temp_identity = {info.st_dev, info.st_ino};
  output.temp = &temp;
  return true;
}

size_t BuildOutputs::Commit() {
  for (size_t i = 0; i < outputs_.size(); ++i) {
    if (outputs_[i].temp && !outputs_[i].temp->Commit()) return i;
  }
  return outputs_.size();
}

bool StageOutput(const std::string& name, const std::string*& temp_path) {
  temp_path = nullptr;
  if (g_active != nullptr) {
    for (BuildOutputs::Output& output : g_active->outputs_) {
      if (output.name != name) continue;
      if (!g_active->Stage(output)) return false;
      temp_path = &output.temp->path();
      return true;
    }
  }
  return true;
}

bool IsBuildOutput(const FileIdentity& identity) {
  if (g_active == nullptr) return false;
  for (const BuildOutputs::Output& output : g_active->outputs_) {
    if (output.exists && output.identity == identity) return true;
    if (output.temp && output.temp_identity == identity) return true;
  }
  return false;
}
