/*
 * Each marked field carries its own look in dynamic properties on the widget, so no list of marked
 * fields is kept and the saved state goes when the widget does. The saved palette doubles as the
 * flag that the field is marked. Tabs save nothing: unmarking puts them back to the bar's default
 * colour and an empty tool tip.
 */
#include "FieldMark.h"

#include <QLineEdit>
#include <QTabBar>
#include <QVariant>

namespace tovin {

namespace {
// The field's own palette, hint and description while it is marked.
constexpr const char* OwnPalette = "tovinOwnPalette";
constexpr const char* OwnHint = "tovinOwnHint";
constexpr const char* OwnDescription = "tovinOwnDescription";

// Light enough that black digits stay easy to read on it.
const QColor kMarkedBackground(255, 150, 150);
const QColor kMarkedTabText(200, 0, 0);
} // namespace

bool fieldMarked(const QLineEdit* field) {
    return field->property(OwnPalette).isValid();
}

void setFieldMarked(QLineEdit* field, bool marked, const QString& hint) {
    if (marked) {
        // Only the first marking saves; saving again would store the red palette and the previous
        // hint as the field's own.
        if (!fieldMarked(field)) {
            field->setProperty(OwnPalette, QVariant::fromValue(field->palette()));
            field->setProperty(OwnHint, field->toolTip());
            field->setProperty(OwnDescription, field->accessibleDescription());
            QPalette red = field->palette();
            red.setColor(QPalette::Base, kMarkedBackground);
            field->setPalette(red);
        }
        field->setToolTip(hint);
        field->setAccessibleDescription(hint);
        return;
    }
    if (!fieldMarked(field))
        return;
    field->setPalette(field->property(OwnPalette).value<QPalette>());
    field->setToolTip(field->property(OwnHint).toString());
    field->setAccessibleDescription(field->property(OwnDescription).toString());
    // Setting an invalid QVariant removes a dynamic property, so fieldMarked() turns false and the
    // next marking saves afresh.
    for (const char* name : {OwnPalette, OwnHint, OwnDescription})
        field->setProperty(name, QVariant());
}

void setTabMarked(QTabBar* bar, int index, bool marked, const QString& hint) {
    if (index < 0 || index >= bar->count())
        return;
    // A tab without a text colour of its own isn't marked, so its tool tip is left alone.
    if (!marked && !bar->tabTextColor(index).isValid())
        return;
    bar->setTabTextColor(index, marked ? kMarkedTabText : QColor());
    bar->setTabToolTip(index, marked ? hint : QString());
}

} // namespace tovin
