// libFuzzer target: the help-file reader, its checks and dump on arbitrary
// bytes. A file that cannot be read gives a reason; one that can is checked
// and dumped whole, and nothing of it may crash, hang or leak.
#include <cstdint>
#include <sstream>
#include <string_view>

#include "help_compiler/dump.h"
#include "help_compiler/help_file_check.h"
#include "help_compiler/help_file_reader.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  HelpFileRead read = ReadHelpFile(bytes);
  if (!read.file) {
    Check(!read.error.empty(), "a file that cannot be read says why");
    return 0;
  }
  CheckHelpFile(*read.file);
  std::ostringstream out;
  DumpHelpFile(*read.file, out);
  Check(!out.str().empty(), "a dump says something");
  return 0;
}
