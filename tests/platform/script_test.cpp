// Script parsing: the commands, comments, and errors that name their line.
#include <gtest/gtest.h>

#include "platform/headless/script.h"

namespace velmora {
namespace {

// Feeds script texts to parseScript and checks both outcomes: a list of commands in source order,
// or a ScriptError whose message names the line. Lines count from 1, and comment or blank lines
// count too though they yield no command.
TEST(Script, ParsesEveryCommandAndSkipsComments) {
  auto s = parseScript(
      "# a comment\n"
      "tap spinBtn   # trailing comment\n"
      "press spinBtn\nrelease spinBtn\nback\nwait 1.5\nfocus lost\nfocus back\n"
      "key space\nad video rewarded\nleaderboard close\nshot out.png\ntexts\nquit\n");
  // Fourteen lines give thirteen commands, as the first is only a comment. The ASSERT stops the
  // test before the indexing below could run past the end.
  ASSERT_EQ(s.size(), 13u);
  EXPECT_EQ(s[0].kind, ScriptCommand::Tap);
  EXPECT_EQ(s[0].target, "spinBtn");
  EXPECT_EQ(s[0].line, 2);
  EXPECT_EQ(s[4].kind, ScriptCommand::Wait);
  EXPECT_DOUBLE_EQ(s[4].seconds, 1.5);
  EXPECT_EQ(s[8].kind, ScriptCommand::Service);
  // A service command keeps its whole text, first word included.
  EXPECT_EQ(s[8].target, "ad video rewarded");
  EXPECT_EQ(s[11].kind, ScriptCommand::Texts);
  EXPECT_EQ(s[12].kind, ScriptCommand::Quit);
}

TEST(Script, ErrorsNameTheLine) {
  struct Case {
    const char* text;
    // Only a part of the message, looked for anywhere in what().
    const char* message;
  } cases[] = {
      {"tap\n", "line 1: usage: tap NAME"},
      {"wait 1\nwait soon\n", "line 2: wait needs a number of seconds"},
      {"wait -1\n", "line 1: wait needs"},
      {"wait nan\n", "line 1: wait needs"},
      {"\n\njump high\n", "line 3: unknown command \"jump\""},
      {"focus maybe\n", "line 1: usage: focus lost | focus back"},
      {"key tab\n", "line 1: unknown key \"tab\""},
      {"back now\n", "line 1: usage: back"},
      {"texts lobby\n", "line 1: usage: texts"},
  };
  for (const auto& c : cases) {
    try {
      parseScript(c.text);
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const ScriptError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace velmora
