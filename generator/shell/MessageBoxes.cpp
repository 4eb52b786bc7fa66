#include "MessageBoxes.h"

#include "Catalogue.h"

#include <QMessageBox>
#include <QRegularExpression>

namespace tovin {

void showErrorBox(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Critical, catalogueText(TextId::ProductName), text, QMessageBox::Ok, parent);
    box.exec();
}

void showMessageBox(QWidget* parent, const QString& text) {
    // A lone carriage return is the message's line break (the sound-card error uses one); Qt's
    // labels only break at line feeds.
    QString shown = text;
    shown.replace(QRegularExpression(QStringLiteral("\r(?!\n)")), QStringLiteral("\n"));
    QMessageBox box(QMessageBox::NoIcon, catalogueText(TextId::ProductName), shown, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace tovin
