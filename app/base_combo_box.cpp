/*
 * Keeps a combo box's entries in numbered profile values so that they come back in the same order.
 * AddToHistory puts the newest text at index 0, SaveHistory writes from there upwards and
 * LoadHistory appends, so "Value1" is the top entry. A box that is not editable leaves both early
 * and stores only its index.
 */
#include "base_combo_box.h"

#include <algorithm>

namespace dervala {

namespace {

constexpr std::string_view kCount = "Count";
constexpr std::string_view kCurrentSelection = "Current selection";

std::string ValueName(int number) { return "Value" + std::to_string(number); }

}  // namespace

CBaseComboBox::CBaseComboBox(QWidget* parent) : QComboBox(parent) {}

void CBaseComboBox::AddToHistory(const std::string& text) {
  const QString entry = QString::fromStdString(text);
  // Qt::MatchFixedString alone compares whole texts without regard to case.
  const int existing = findText(entry, Qt::MatchFixedString);
  if (existing >= 0) {
    removeItem(existing);
  }
  insertItem(0, entry);
  if (isEditable()) {
    setEditText(entry);
  } else {
    setCurrentIndex(0);
  }
}

void CBaseComboBox::LoadHistory(const Profile& profile, std::string_view section, int maxValues) {
  if (IsListOnly()) {
    setCurrentIndex(profile.GetProfileInt(section, kCurrentSelection, 0));
    return;
  }
  // The inner max keeps the bounds of the clamp in order when maxValues is negative. A stored
  // count of 5000 with the default limit reads 101 values, a negative one reads none.
  const int count =
      std::clamp(profile.GetProfileInt(section, kCount, 0), 0, std::max(maxValues, 0));
  for (int number = 1; number <= count; ++number) {
    addItem(QString::fromStdString(profile.GetProfileString(section, ValueName(number))));
  }
  if (QComboBox::count() > 0) {
    setCurrentIndex(0);
    setEditText(itemText(0));
  }
}

void CBaseComboBox::SaveHistory(Profile& profile, std::string_view section, int limit) const {
  if (IsListOnly()) {
    profile.WriteProfileInt(section, kCurrentSelection, currentIndex());
    return;
  }
  int entries = count();
  if (limit >= 0 && limit < entries) {
    entries = limit;
  }
  // The next value number to write, so "Count" is one less at the end. An empty field over the
  // entries "", "a", "b" gives Value1 "", Value2 "a", Value3 "b" and Count 3.
  int number = 1;
  int first = 0;
  if (currentText().isEmpty()) {
    profile.WriteProfileString(section, ValueName(number++), {});
    // The empty top entry that the last load brought back is this same empty value:
    // writing it again would add one more empty entry at every run.
    if (entries > 0 && itemText(0).isEmpty()) {
      first = 1;
    }
  }
  for (int index = first; index < entries; ++index) {
    profile.WriteProfileString(section, ValueName(number++), itemText(index).toStdString());
  }
  profile.WriteProfileInt(section, kCount, number - 1);
}

}  // namespace dervala
