/*
 * Runs the program with an unknown command word and expects exit code 2.
 */
#include <gtest/gtest.h>

#include <QProcess>

TEST(CommandLine, WithoutACommandWordIsAUsageError) {
  QProcess process;
  process.start(DERVALA_PROGRAM, {"frobnicate"});
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitCode(), 2);
}
