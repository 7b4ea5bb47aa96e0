#include "help_compiler/rtf_tokenizer.h"

#include <gtest/gtest.h>

#include <string>

// A run of plain text ends before the first brace, backslash, line end or
// tab, wherever it stands: at the start, inside or past the first 16
// bytes, or nowhere (the run is the rest).
TEST(RtfTokenizerTest, PlainTextEndsAtTheFirstByteThatIsNoPlainText) {
  for (char stop : {'{', '}', '\\', '\n', '\r', '\t'}) {
    for (std::size_t at : {0, 1, 15, 16, 17, 31, 32, 40}) {
      std::string text = std::string(at, 'a') + stop + "bcdefghijklmnopqrstuvwxyz";
      RtfTokenizer tokens(text);
      EXPECT_EQ(tokens.TakePlainText(), text.substr(0, at)) << "stop " << int(stop) << " at " << at;
      EXPECT_EQ(tokens.Position(), at);
    }
  }
  for (std::size_t size : {1, 5, 16, 33}) {
    std::string text(size, 'z');
    text[size / 2] = '\0';  // a NUL is plain text too
    RtfTokenizer tokens(text);
    EXPECT_EQ(tokens.TakePlainText(), text) << size;
  }
}
