// The scripted input: one step per wait, and failures instead of hangs.
#include "platform/window_system/scripted_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/window_system/window_test_support.h"

namespace {

class ScriptTest : public WindowTest {
 protected:
  ScriptTest() { system.SetInputSource(&quiet); }
  std::vector<std::string> failures;
  ScriptedInput quiet{[this](const std::string& failure) { failures.push_back(failure); }};
};

TEST_F(ScriptTest, ARefusedStepFailsAndEndsTheInput) {
  HWND main = MakeMain();
  ASSERT_NE(main, nullptr);
  quiet.Press(4242).Press(1100);
  EXPECT_EQ(RunLoop(), 0);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0], "refused: press button 4242 (at window \"Quillmark v3.1\")");
  EXPECT_EQ(quiet.remaining(), 1u);
  EXPECT_TRUE(procedures.Messages(WM_COMMAND).empty());
}

TEST_F(ScriptTest, ARunDryScriptFailsAtTheWait) {
  HWND main = MakeMain();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_EQ(failures, (std::vector<std::string>{
                          "the program waits for input at window \"Quillmark v3.1\", but the script "
                          "has no step left"}));
}

TEST_F(ScriptTest, EndInputEndsWithoutFailure) {
  HWND main = MakeMain();
  ASSERT_NE(main, nullptr);
  quiet.Press(1100).EndInput().Press(1101);
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_TRUE(failures.empty());
  EXPECT_EQ(procedures.Messages(WM_COMMAND), (std::vector<UINT>{1100}));
  EXPECT_EQ(quiet.remaining(), 1u);
}

}  // namespace
