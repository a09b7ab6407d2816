// The real program's AppLog.txt on both rows, at 16 and 32 bits: every line is the
// milliseconds since start-up, a colon, the indent's tabs and a message, as the README
// says; the Direct3D row's report of its texture formats leaves no empty line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <sstream>
#include <string>

#include "tests/support/game_run.h"

namespace {

TEST(AppLogTest, EveryLineIsAStampATabbedIndentAndAMessage) {
  ASSERT_EQ(access(nltest::GameProgram().c_str(), X_OK), 0) << nltest::GameProgram() << " is not built";
  struct Row {
    int bits32, hardware_3d;
  } rows[] = {{0, 0}, {0, 1}, {1, 1}};
  const std::regex line_form("-?[0-9]+:\t*[^\t\r\n][^\r\n]*");
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << (row.bits32 ? 32 : 16) << " bits, hardware 3-D " << row.hardware_3d);
    nltest::GameRun run;
    ASSERT_TRUE(run.CopyDemoWorld());
    ASSERT_TRUE(run.WriteSettings({1, row.bits32, row.hardware_3d}));
    run.ExitAfter(5);
    run.Output("/dev/null", run.File("stderr.txt"));
    ASSERT_EQ(run.Run(), 0);
    const std::string log = run.Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), '\n');
    // The Direct3D row reports its texture formats only when it started.
    EXPECT_EQ(log.find("BIT:32  ALPHA:8") != std::string::npos, row.hardware_3d == 1);
    std::istringstream lines(log);
    int n = 0;
    for (std::string line; std::getline(lines, line);) {
      ++n;
      EXPECT_TRUE(std::regex_match(line, line_form)) << "line " << n << ": \"" << line << "\"";
    }
    EXPECT_GT(n, 50);
  }
}

}  // namespace
