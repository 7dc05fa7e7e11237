// The runner of subprocesses: whatever the program writes where, and however long it runs,
// the test gets all of it back, or a failure, and never waits forever.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

#include "program_run.h"

namespace dervala {
namespace {

const std::string kChild = DERVALA_PROGRAM_RUN_CHILD;

// More than any pipe holds, so that a runner which wrote all before reading, or read one
// stream to its end before the other, would wait for ever.
TEST(ProgramRun, ReadsBothStreamsWhileItWritesTheInput) {
  std::string input;
  for (int k = 0; input.size() < (4 << 20); ++k) {
    input += std::to_string(k) + (k % 7 == 0 ? "\r\n" : k % 5 == 0 ? std::string(1, '\0') : " ");
  }
  const FinishedRun run = RunProgram(kChild, {"copy"}, {.input = input});
  EXPECT_EQ(run.status, 3);
  EXPECT_TRUE(run.out == input) << run.out.size() << " bytes of " << input.size();
  EXPECT_TRUE(run.err == input) << run.err.size() << " bytes of " << input.size();
}

TEST(ProgramRun, GivesTheEnvironmentWithTheChanges) {
  const EnvironmentChanges changes = {{"DERVALA_RUN_TEST", "a b=c"}};
  EXPECT_EQ(RunProgram(kChild, {"variable", "DERVALA_RUN_TEST"}, {.environment = changes}).out,
            "a b=c\n");
  EXPECT_EQ(RunProgram(kChild, {"variable", "DERVALA_RUN_TEST"}).out, "unset\n");
  // The rest of the environment stays.
  EXPECT_NE(RunProgram(kChild, {"variable", "PATH"}, {.environment = changes}).out, "unset\n");
}

// A program that does not end is killed at the timeout, with whatever it started that holds
// its streams, and the run fails instead of waiting.
TEST(ProgramRun, KillsAProgramThatOutlivesItsTimeout) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"sleep"}, std::vector<std::string>{"sleep", "child"}}) {
    SCOPED_TRACE(arguments.size());
    FinishedRun run;
    EXPECT_NONFATAL_FAILURE(run = RunProgram(kChild, arguments, {.timeoutSeconds = 1}),
                            "did not finish within 1 s");
    EXPECT_EQ(run.status, -1);
    EXPECT_EQ(run.out.substr(0, 8), "sleeping");
  }
}

TEST(ProgramRun, AProgramThatIsNotThereFails) {
  FinishedRun run;
  EXPECT_NONFATAL_FAILURE(run = RunProgram(kChild + "-missing", {}), "did not start");
  EXPECT_EQ(run.status, -1);
}

}  // namespace
}  // namespace dervala
