#pragma once

// A program of the build run as a user runs it: as a subprocess, with its standard input
// given, and its exit status, standard output and standard error read back.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <string>

namespace dervala {

struct FinishedRun {
  int status = -1;  // -1 when it did not start, did not finish or crashed
  std::string out;
  std::string err;
};

inline FinishedRun RunProgram(
    const QString& program, const QStringList& arguments, const QByteArray& input = {},
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  if (!process.waitForStarted(30000)) {
    ADD_FAILURE() << "the program did not start";
    return {};
  }
  if (!input.isEmpty()) {
    process.write(input);
  }
  process.closeWriteChannel();
  if (!process.waitForFinished(120000)) {
    process.kill();
    process.waitForFinished();
    ADD_FAILURE() << "the program did not finish";
    return {};
  }
  FinishedRun finished;
  finished.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  finished.out = process.readAllStandardOutput().toStdString();
  finished.err = process.readAllStandardError().toStdString();
  return finished;
}

}  // namespace dervala
