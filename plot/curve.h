#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "profile.h"

namespace dervala {

// The plot window: draws the expressions handed over, entry 0 green, later ones red.
class CCurve : public QWidget {
  Q_OBJECT

 public:
  // Runs the first-run step and reads the drawing mode from `profile`, which must outlive
  // the window.
  explicit CCurve(Profile& profile, QWidget* parent = nullptr);

  // Reloads the range from the profile and removes every expression.
  void ClearExpressions();
  // Appends a copy of `text`, unchanged, and asks for a repaint.
  void AddExpression(const std::string& text);
  const std::vector<std::string>& Expressions() const { return m_vExpressions; }

 private:
  Profile& m_profile;
  std::vector<std::string> m_vExpressions;
};

}  // namespace dervala
