/*
 * Checks how a combo box keeps its history, both in the widget and in a profile section. Tests
 * fill a box through Qt or the profile, call AddToHistory, LoadHistory or SaveHistory, then
 * compare the items, the current text and the stored keys. An editable box stores "Count" plus
 * entries numbered from Value1, while a list-only box stores just its selected index. Round trips
 * load into a new box, so the result can come only from the profile.
 */
#include "base_combo_box.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "profile.h"

namespace dervala {
namespace {

constexpr std::string_view kSection = "Options\\Input";

std::vector<std::string> Entries(const QComboBox& box) {
  std::vector<std::string> entries;
  for (int index = 0; index < box.count(); ++index) {
    entries.push_back(box.itemText(index).toStdString());
  }
  return entries;
}

class HistoryTest : public ::testing::Test {
 protected:
  // A QComboBox starts out non-editable, and setEditText has no effect without a line edit.
  // SaveHistory also stores different keys for a list-only box.
  HistoryTest() { m_box.setEditable(true); }

  void Fill(const std::vector<std::string>& entries) {
    for (const std::string& entry : entries) {
      m_box.addItem(QString::fromStdString(entry));
    }
  }

  // The default tells an absent key from one stored as an empty string, which would otherwise both
  // read as "".
  std::string Value(int number) const {
    return m_profile.GetProfileString(kSection, "Value" + std::to_string(number), "<missing>");
  }

  MemoryProfile m_profile;
  CBaseComboBox m_box;
};

TEST_F(HistoryTest, AddToHistoryMovesAnEntryEqualButForCaseToTheTop) {
  Fill({"sin(x)", "log(x)"});
  m_box.AddToHistory("LOG(x)");
  EXPECT_EQ(Entries(m_box), (std::vector<std::string>{"LOG(x)", "sin(x)"}));
  EXPECT_EQ(m_box.currentText().toStdString(), "LOG(x)");

  // Adding the entry already at the top must neither duplicate nor reorder it.
  m_box.AddToHistory("LOG(x)");
  EXPECT_EQ(Entries(m_box), (std::vector<std::string>{"LOG(x)", "sin(x)"}));

  m_box.AddToHistory("tan(x)");
  EXPECT_EQ(Entries(m_box), (std::vector<std::string>{"tan(x)", "LOG(x)", "sin(x)"}));
  EXPECT_EQ(m_box.currentText().toStdString(), "tan(x)");
}

TEST_F(HistoryTest, LoadsTheStoredEntriesAndSelectsTheFirst) {
  m_profile.WriteProfileInt(kSection, "Count", 3);
  m_profile.WriteProfileString(kSection, "Value1", "a");
  m_profile.WriteProfileString(kSection, "Value2", "b");
  // Value3 is missing: it comes back as an empty entry.
  m_box.LoadHistory(m_profile, kSection);
  EXPECT_EQ(Entries(m_box), (std::vector<std::string>{"a", "b", ""}));
  EXPECT_EQ(m_box.currentText().toStdString(), "a");
}

TEST_F(HistoryTest, SavesAtMostTheLimit) {
  for (int index = 1; index <= 150; ++index) {
    m_box.addItem(QString::number(index));
  }
  // The text equals the top item, so items 1 to 100 land in Value1 to Value100. A text not in the
  // list would take Value1 and push the others down by one.
  m_box.setEditText(QStringLiteral("1"));
  m_box.SaveHistory(m_profile, kSection, 100);
  EXPECT_EQ(m_profile.GetProfileInt(kSection, "Count", -1), 100);
  EXPECT_EQ(Value(1), "1");
  EXPECT_EQ(Value(100), "100");
  EXPECT_EQ(Value(101), "<missing>");
}

TEST_F(HistoryTest, AnEmptyEditFieldComesBackAsAnEmptySelectedFirstEntry) {
  Fill({"a", "b"});
  // Qt selects the first item added to an empty box, so the field holds "a" until it is cleared
  // here.
  m_box.setEditText(QString());
  m_box.SaveHistory(m_profile, kSection, 100);
  EXPECT_EQ(m_profile.GetProfileInt(kSection, "Count", -1), 3);
  EXPECT_EQ(Value(1), "");
  EXPECT_EQ(Value(2), "a");
  EXPECT_EQ(Value(3), "b");

  CBaseComboBox loaded;
  loaded.setEditable(true);
  loaded.LoadHistory(m_profile, kSection);
  EXPECT_EQ(Entries(loaded), (std::vector<std::string>{"", "a", "b"}));
  // Empty text alone would also fit a box with no selection, whose index is -1.
  EXPECT_EQ(loaded.currentIndex(), 0);
  EXPECT_TRUE(loaded.currentText().isEmpty());
}

TEST_F(HistoryTest, EmptyInputDoesNotAddAnEmptyEntryAtEveryRun) {
  Fill({"a", "b"});
  m_box.setEditText(QString());
  m_box.SaveHistory(m_profile, kSection, 100);
  // If each save added another empty entry, three runs would leave four of them before "a" and
  // "b".
  for (int run = 0; run < 3; ++run) {
    CBaseComboBox next;
    next.setEditable(true);
    next.LoadHistory(m_profile, kSection);
    next.SaveHistory(m_profile, kSection, 100);
  }
  CBaseComboBox last;
  last.setEditable(true);
  last.LoadHistory(m_profile, kSection);
  EXPECT_EQ(Entries(last), (std::vector<std::string>{"", "a", "b"}));
}

TEST_F(HistoryTest, DamagedCountReadsNoMoreThanASaveCanWrite) {
  // Counts above the limit are cut to kMaxHistoryValues and negative ones give an empty box; the
  // int extremes also cover arithmetic at the edges of the range.
  const struct {
    int count;
    int expected;
  } cases[] = {{INT_MAX, kMaxHistoryValues}, {1'000'000, kMaxHistoryValues}, {-5, 0}, {INT_MIN, 0}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.count);
    // A new profile and box for each case keep entries from one count out of the next.
    MemoryProfile profile;
    profile.WriteProfileInt(kSection, "Count", test.count);
    profile.WriteProfileString(kSection, "Value1", "kept");
    CBaseComboBox box;
    box.setEditable(true);
    box.LoadHistory(profile, kSection);
    EXPECT_EQ(box.count(), test.expected);
    if (test.expected > 0) {
      EXPECT_EQ(box.currentText().toStdString(), "kept");
    }
  }
}

TEST_F(HistoryTest, ListOnlyBoxKeepsOnlyItsSelection) {
  CBaseComboBox list;  // not editable: a drop-down list
  for (const char* entry : {"one", "two", "three"}) {
    list.addItem(QString::fromLatin1(entry));
  }
  list.setCurrentIndex(2);
  list.SaveHistory(m_profile, kSection, 100);
  EXPECT_EQ(m_profile.GetProfileInt(kSection, "Current selection", -1), 2);
  EXPECT_EQ(m_profile.GetProfileInt(kSection, "Count", -1), -1);

  // Moves the selection away from the saved index, so that only LoadHistory can bring back 2.
  list.setCurrentIndex(0);
  list.LoadHistory(m_profile, kSection);
  EXPECT_EQ(list.currentIndex(), 2);
  EXPECT_EQ(list.count(), 3);
}

}  // namespace
}  // namespace dervala
