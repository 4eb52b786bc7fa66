/*
 * Builds a small fixed-size dialog and gives the main window back to the user when it disappears.
 * The main window disables itself before showing this box without waiting, and hideEvent is the
 * counterpart that enables it again. The help button and F1 open different help contexts.
 */
#include "TAboutBox.h"

#include "Catalogue.h"
#include "HelpSystem.h"
#include "WindowFrame.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace tovin {

// Has no Qt parent, so the main window does not delete it; GeneratorStartup holds it in a
// unique_ptr.
TAboutBox::TAboutBox(QWidget* mainWindow) : QDialog(nullptr), m_mainWindow(mainWindow) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setFrameButtons(this, FrameButtons::Close);
    keepAbove(this, mainWindow);
    // Keeps an open box from counting as a last window that would hold the program running.
    setAttribute(Qt::WA_QuitOnClose, false);
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // A font size in pixels matches the pixel coordinates used below, whatever the screen's
    // resolution.
    f.setPixelSize(11);
    setFont(f);
    setFixedSize(298, 160);

    ProgramIcon = new QLabel(this);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(16, 16, 48, 48);
    ProgramIcon->setPixmap(QPixmap(QStringLiteral(":/tovinator.png")));
    ProductName = new QLabel(catalogueText(TextId::ProductName), this);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    QFont bold = f;
    bold.setPixelSize(14);
    bold.setBold(true);
    ProductName->setFont(bold);
    ProductName->move(80, 20);
    ProductName->adjustSize();
    Version = new QLabel(QStringLiteral("Version ") + catalogueText(TextId::Version), this);
    Version->setObjectName(QStringLiteral("Version"));
    Version->move(80, 46);
    Version->adjustSize();

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(72, 116, 75, 25);
    OKButton->setDefault(true);
    AboutHelp = new QPushButton(QStringLiteral("Help"), this);
    AboutHelp->setObjectName(QStringLiteral("AboutHelp"));
    AboutHelp->setGeometry(156, 116, 75, 25);
    // With auto-default on, Help would take over Enter while it has the focus; this way Enter
    // stays with OK.
    AboutHelp->setAutoDefault(false);
    // Created with the German text for its help button.
    AboutHelp->setText(catalogueText(TextId::Help));

    connect(OKButton, &QPushButton::clicked, this, &QDialog::close);
    connect(AboutHelp, &QPushButton::clicked, this, [this] { AboutHelpClick(); });
}

void TAboutBox::AboutHelpClick() {
    help::showContext(8);
}

// Hooked to hiding rather than to the OK button, so that Esc, which hides the dialog without a
// click, also enables the main window.
void TAboutBox::hideEvent(QHideEvent* event) {
    if (m_mainWindow)
        m_mainWindow->setEnabled(true);
    QDialog::hideEvent(event);
}

void TAboutBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        help::showContext(3);
        return;
    }
    // The other keys must reach QDialog, which handles Enter and Esc.
    QDialog::keyPressEvent(event);
}

} // namespace tovin
