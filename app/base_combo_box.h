#pragma once

#include <QComboBox>
#include <string>
#include <string_view>

#include "profile.h"

namespace dervala {

// The main dialog keeps this many entries of its history.
inline constexpr int kHistoryLimit = 100;
// A save writes at most its limit plus the empty "Value1" of an empty edit field, so a
// larger "Count" comes from a damaged profile: loading reads no more than this.
inline constexpr int kMaxHistoryValues = kHistoryLimit + 1;

// A combo box that remembers what the user entered, most recent first, and keeps that
// list in a section of the profile ("Count", "Value1", "Value2", ...). A list-only box
// (not editable) keeps only its "Current selection".
class CBaseComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit CBaseComboBox(QWidget* parent = nullptr);

  // Moves `text` to the top (an entry equal but for the case of letters goes) and shows
  // it in the edit field.
  void AddToHistory(const std::string& text);
  // Appends the stored entries, at most `maxValues` of them, and selects the first.
  void LoadHistory(const Profile& profile, std::string_view section,
                   int maxValues = kMaxHistoryValues);
  // Stores the first `limit` entries (-1: all); an empty edit field is stored as an
  // empty first value so that it comes back empty.
  void SaveHistory(Profile& profile, std::string_view section, int limit) const;

  bool IsListOnly() const { return !isEditable(); }
};

}  // namespace dervala
