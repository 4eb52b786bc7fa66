#pragma once

#include <QString>

class QLineEdit;
class QTabBar;

namespace tovin {

// Shows a field whose value will not be used as typed: a red background, and the hint that says why
// as its tool tip and accessible description. Unmarking gives the field back its own palette, hint
// and description, so a field that was never marked, or is no longer, is exactly as it was built.
void setFieldMarked(QLineEdit* field, bool marked, const QString& hint = {});
bool fieldMarked(const QLineEdit* field);

// The tab of a page that holds a marked field: red text and the hint; unmarked, the bar's own.
void setTabMarked(QTabBar* bar, int index, bool marked, const QString& hint = {});

} // namespace tovin
