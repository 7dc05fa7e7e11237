#include "curve.h"

// Placeholder: the plot window's drawing, mouse and menu come with the plot layer.
namespace dervala {

CCurve::CCurve(Profile& profile, QWidget* parent) : QWidget(parent), m_profile(profile) {}

void CCurve::ClearExpressions() {
  m_vExpressions.clear();
  update();
}

void CCurve::AddExpression(const std::string& text) {
  m_vExpressions.push_back(text);
  update();
}

}  // namespace dervala
