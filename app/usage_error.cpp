#include "app/usage_error.h"

#include <cstdio>
#include <vector>

int EndOnParseError(const std::string& program, CLI::App& app, const CLI::ParseError& error,
                    int argc, char** argv) {
  if (dynamic_cast<const CLI::CallForHelp*>(&error) != nullptr ||
      dynamic_cast<const CLI::CallForAllHelp*>(&error) != nullptr ||
      dynamic_cast<const CLI::CallForVersion*>(&error) != nullptr) {
    return app.exit(error);
  }
  std::string where = program;
  std::string message = error.what();
  std::vector<CLI::App*> parsed = app.get_subcommands();
  if (!parsed.empty()) {
    where += " " + parsed.front()->get_name();
  } else if (app.get_require_subcommand_min() > 0) {
    // Nothing was taken for a command: name the first word given.
    message = "no command given";
    for (int i = 1; i < argc; ++i) {
      std::string word = argv[i];
      if (word.empty()) continue;
      message = word[0] == '-' ? "unknown option '" + word + "'" : "unknown command '" + word + "'";
      break;
    }
  }
  std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", where.c_str(),
               message.c_str(), where.c_str());
  return kUsageError;
}
