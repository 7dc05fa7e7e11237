// The JSON lines, byte for byte as Qt's writer writes the same objects: the one part of
// the command line's tests that needs Qt, to say what it would write.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <string>
#include <utility>
#include <vector>

#include "program_run.h"

namespace {

using Finished = dervala::FinishedRun;

Finished RunDervala(const std::vector<std::string>& arguments, std::string input = {}) {
  return dervala::RunProgram(DERVALA_PROGRAM, arguments, {.input = std::move(input)});
}

std::vector<QJsonObject> JsonLines(const std::string& out) {
  std::vector<QJsonObject> objects;
  for (const QByteArray& line : QByteArray::fromStdString(out).split('\n')) {
    if (!line.isEmpty()) {
      objects.push_back(QJsonDocument::fromJson(line).object());
    }
  }
  return objects;
}

// Scripts have always read these lines as Qt writes JSON: sorted keys, integers in plain
// digits, the shorter of fixed and exponent notation, and invalid UTF-8 replaced byte by
// byte.
TEST(CommandLineJson, LinesAreWrittenAsQtWritesThem) {
  const std::vector<std::string> texts = {"x^2",           "\xC3\xA9*x",          "\xFF\xFEx",
                                          "\xEF\xBB\xBFx", "a\x01\x1F\x7F\"\\/b", "\xE2\x82",
                                          "\xED\xA0\x80"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const Finished simplify = RunDervala({"simplify", "--json", "-"}, text + "\n");
    QJsonObject expected;
    const QString written = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    expected.insert("input", written);
    expected.insert("result", written);
    expected.insert("listing", "");
    expected.insert("failed", false);
    EXPECT_EQ(simplify.out,
              QJsonDocument(expected).toJson(QJsonDocument::Compact).toStdString() + "\n");
  }
  const std::vector<std::pair<std::string, double>> values = {{"1/3", 1.0 / 3.0},
                                                              {"2^53", 9007199254740992.0},
                                                              {"2^60", 1152921504606846976.0},
                                                              {"10^21", 1e21},
                                                              {"0.0001", 1e-4},
                                                              {"0.00025", 2.5e-4},
                                                              {"-1.5*10^17", -1.5e17}};
  for (const auto& [text, value] : values) {
    SCOPED_TRACE(text);
    const Finished eval = RunDervala({"eval", "--json", text});
    const std::vector<QJsonObject> objects = JsonLines(eval.out);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]["value"].toDouble(), value);
    QJsonObject expected = objects[0];
    expected.insert("value", QJsonValue(value));
    EXPECT_EQ(eval.out,
              QJsonDocument(expected).toJson(QJsonDocument::Compact).toStdString() + "\n");
  }
  // Qt writes a negative zero as 0; the value keeps the sign that the result shows.
  const Finished negativeZero = RunDervala({"eval", "--json", "--", "-0"});
  EXPECT_EQ(
      negativeZero.out,
      "{\"failed\":false,\"input\":\"-0\",\"listing\":\"\",\"result\":\"-0\",\"value\":-0}\n");
}

// Explanations, LaTeX and the characters beyond ASCII that they hold, as Qt writes them.
TEST(CommandLineJson, ExplanationsAreWrittenAsQtWritesThem) {
  const Finished diff = RunDervala({"diff", "--json", "--explain", "--latex", "x*sin(x)", "1/0"});
  const QList<QByteArray> lines = QByteArray::fromStdString(diff.out).split('\n');
  ASSERT_EQ(lines.size(), 3);
  for (const QByteArray& line : lines) {
    if (!line.isEmpty()) {
      EXPECT_EQ(line, QJsonDocument::fromJson(line).toJson(QJsonDocument::Compact));
    }
  }
}

}  // namespace
