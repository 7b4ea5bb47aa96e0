#include "compiler/build_driver.h"

#include "compiler/file_names.h"
#include "compiler/header_file.h"
#include "compiler/messages.h"
#include "compiler/metascript.h"
#include "compiler/project_file.h"
#include "compiler/topic_file.h"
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

int MakeHelp(const std::string& RTFFile) {
  BusyCursor busy;
  if (RTFFile.empty()) {
    ReportError(IDS_CONFIGURE_FIRST, "");
    return 0;
  }
  const BuildNames names = DeriveNames(RTFFile);
  if (names.InFilename == names.OutFilename) {
    ReportError(IDS_SAME_NAME, names.InFilename);
    return 0;
  }
  OUT = &names.OutFilename;
  Header = &names.HeaderFilename;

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
  for (const auto& [pass, output] : passes) {
    if (pass(names.InFilename, *output) == 0) return 0;
  }
  return 1;
}
