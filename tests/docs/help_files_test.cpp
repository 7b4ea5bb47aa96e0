// The product's help files as the build wrote them to <build>/share/quillmark/,
// read back through `quillmark dump`: every command of the command table is a
// topic of quilmk31.hlp titled by its word, with the word as a keyword; each
// button of the shell window is a topic of qlkshell.hlp under its id.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/commands.h"
#include "resources/dialog_templates.h"
#include "tests/support/test_folder.h"

namespace {

// A topic as dump shows it: its title, keywords and [MAP] numbers.
struct DumpedTopic {
  std::string title;
  std::vector<std::string> keywords;
  std::vector<int> map;
};

// The quoted text at the end of a dump line ("...: \"text\"").
std::string Quoted(const std::string& line) {
  size_t close = line.rfind('"');
  size_t open = close == std::string::npos || close == 0 ? std::string::npos : line.find('"');
  return open == std::string::npos || open == close ? "" : line.substr(open + 1, close - open - 1);
}

class HelpFilesTest : public FolderTest {
 protected:
  std::vector<DumpedTopic> Dump(const std::string& name) {
    std::string file = std::string(QUILLMARK_BINARY_DIR) + "/share/quillmark/" + name;
    std::string command = std::string(QUILLMARK_BINARY_DIR) + "/app/quillmark dump " + file +
                          " >dump.txt 2>stderr.txt </dev/null";
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name << ": " << ReadFile("stderr.txt");
    std::vector<DumpedTopic> topics;
    std::istringstream lines(ReadFile("dump.txt"));
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("topic ", 0) == 0) topics.push_back({Quoted(line), {}, {}});
      if (topics.empty()) continue;
      if (line.rfind("  keyword \"", 0) == 0) topics.back().keywords.push_back(Quoted(line));
      if (line.rfind("  map ", 0) == 0) topics.back().map.push_back(std::stoi(line.substr(6)));
    }
    return topics;
  }
};

TEST_F(HelpFilesTest, EveryCommandIsATopicOfTheProductsHelpWithItsKeyword) {
  std::vector<DumpedTopic> topics = Dump("quilmk31.hlp");
  ASSERT_GT(topics.size(), 40u);
  int commands = 0;
  for (int c = static_cast<int>(Command::Include); c <= static_cast<int>(Command::HpjBaggage); ++c) {
    std::string word(CommandWord(static_cast<Command>(c)));
    ++commands;
    const DumpedTopic* found = nullptr;
    for (const DumpedTopic& topic : topics) {
      for (const std::string& keyword : topic.keywords) {
        if (keyword == word) {
          EXPECT_EQ(found, nullptr) << word << " is a keyword of two topics";
          found = &topic;
        }
      }
    }
    ASSERT_NE(found, nullptr) << "no topic has the keyword " << word;
    EXPECT_EQ(found->title.rfind(word + ": ", 0), 0u) << word << ": " << found->title;
  }
  EXPECT_EQ(commands, 31);
}

// The topic under each button's id is titled by the button's caption.
TEST_F(HelpFilesTest, EachButtonOfTheShellWindowIsATopicUnderItsId) {
  std::vector<DumpedTopic> topics = Dump("qlkshell.hlp");
  const DialogTemplate* window = FindDialogTemplate("QLKShell");
  ASSERT_NE(window, nullptr);
  int buttons = 0;
  for (const ControlTemplate& control : window->controls) {
    if (control.control_class != ControlClass::Button) continue;
    ++buttons;
    std::string caption(control.text.substr(control.text.find_first_not_of(' ')));
    std::vector<std::string> titles;
    for (const DumpedTopic& topic : topics) {
      for (int number : topic.map) {
        if (number == control.id) titles.push_back(topic.title);
      }
    }
    EXPECT_EQ(titles, std::vector<std::string>{caption}) << control.id;
  }
  EXPECT_EQ(buttons, 10);
}

}  // namespace
