#include "compiler/build_driver.h"

#include <sys/stat.h>

#include <new>

#include "compiler/build_outputs.h"
#include "compiler/file_names.h"
#include "compiler/header_file.h"
#include "compiler/messages.h"
#include "compiler/metascript.h"
#include "compiler/project_file.h"
#include "compiler/topic_file.h"
#include "platform/os/file_layer.h"
#include "platform/os/files.h"
#include "platform/platform.h"
#include "resources/string_table.h"

namespace {

using Pass = int (*)(const std::string&, const std::string&);

// Puts the cursor back and releases the capture on every way out.
class BusyCursor {
 public:
  BusyCursor() {
    SetCapture(MainWindow);
    OldCursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  }
  ~BusyCursor() {
    SetCursor(OldCursor);
    ReleaseCapture();
    ForgetScripts();
  }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  HCURSOR OldCursor;
};

// The file that a name reaches, through links or another spelling; false
// when it reaches none.
bool IdentityOf(const std::string& name, FileIdentity& identity) {
  struct stat info;
  std::string resolved = ResolveName(name);
  if (resolved.empty() || Files().Stat(resolved.c_str(), &info) != 0) return false;
  identity = {info.st_dev, info.st_ino};
  return true;
}

// Whether the metascript is one of the outputs, which the build would
// write over: by name, or as the same file.
bool SourceIsAnOutput(const BuildNames& names) {
  const std::string* outputs[] = {&names.OutFilename, &names.HeaderFilename, &names.HPJFilename};
  for (const std::string* output : outputs) {
    if (names.InFilename == *output) return true;
  }
  FileIdentity source, output_identity;
  if (!IdentityOf(names.InFilename, source)) return false;
  for (const std::string* output : outputs) {
    if (IdentityOf(*output, output_identity) && output_identity == source) return true;
  }
  return false;
}

// The passes, each to the temporary file of its output; then the outputs
// take their names, the topic file first. Returns what MakeHelp returns.
int RunPasses(const BuildNames& names) {
  const std::pair<Pass, const std::string*> passes[] = {
      {CreateHelpFromMetascript, &names.OutFilename},
      {CreateHeaderFromMetascript, &names.HeaderFilename},
      {CreateHPJOptionsFromMetascript, &names.HPJFilename},
      {CreateHPJFilesFromMetascript, &names.HPJFilename},
      {CreateHPJMapFromMetascript, &names.HPJFilename},
      {CreateHPJBuildtagsFromMetascript, &names.HPJFilename},
      {CreateHPJConfigFromMetascript, &names.HPJFilename},
      {CreateHPJBitmapsFromMetascript, &names.HPJFilename},
      {CreateHPJAliasFromMetascript, &names.HPJFilename},
      {CreateHPJWindowsFromMetascript, &names.HPJFilename},
      {CreateHPJBaggageFromMetascript, &names.HPJFilename},
  };
  BuildOutputs outputs({names.OutFilename, names.HeaderFilename, names.HPJFilename});
  for (const auto& [pass, output] : passes) {
    if (pass(names.InFilename, *output) == 0) return 0;
  }
  const unsigned create_codes[] = {IDS_OUTPUT_CREATE, IDS_HEADER_CREATE, IDS_HPJ_CREATE};
  const std::string* finals[] = {&names.OutFilename, &names.HeaderFilename, &names.HPJFilename};
  size_t failed = outputs.Commit();
  if (failed < std::size(finals)) {
    ReportError(create_codes[failed], *finals[failed]);
    return 0;
  }
  return 1;
}

}  // namespace

BuildNames DeriveNames(const std::string& source) {
  BuildNames names{source, source, source, source};
  if (HasExtension(names.InFilename) == 0) ReplaceExtension(names.InFilename, "SRC");
  UpStr(names.InFilename);
  UpStr(names.OutFilename);
  UpStr(names.HPJFilename);
  UpStr(names.HeaderFilename);
  ReplaceExtension(names.OutFilename, "RTF");
  ReplaceExtension(names.HPJFilename, "HPJ");
  ReplaceExtension(names.HeaderFilename, "HHH");
  return names;
}

namespace {

int Build(const std::string& RTFFile) {
  if (RTFFile.empty()) {
    ReportError(IDS_CONFIGURE_FIRST, "");
    return 0;
  }
  const BuildNames names = DeriveNames(RTFFile);
  if (SourceIsAnOutput(names)) {
    ReportError(IDS_SAME_NAME, names.InFilename);
    return 0;
  }
  OUT = &names.OutFilename;
  Header = &names.HeaderFilename;
  return RunPasses(names);
}

}  // namespace

int MakeHelp(const std::string& RTFFile) {
  try {
    BusyCursor busy;
    return Build(RTFFile);
  } catch (const std::bad_alloc&) {
    // The temporary files went with the unwinding; the last good outputs
    // stay. The message comes once the cursor is back.
    ReportError(IDS_NO_MEMORY, RTFFile);
    return 0;
  }
}
