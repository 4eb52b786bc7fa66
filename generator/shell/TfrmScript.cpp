#include "TfrmScript.h"

#include "GeneratorCore.h"
#include "WindowFrame.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace tovin {

TfrmScript::TfrmScript(QWidget* mainWindow, GeneratorCore& output)
    : QDialog(nullptr), m_mainWindow(mainWindow), m_output(output) {
    setObjectName(QStringLiteral("frmScript"));
    // A title bar without buttons, above the main window even while that one is disabled or, in a
    // command-line run, not shown at all.
    setFrameButtons(this, FrameButtons::None);
    keepAbove(this, mainWindow);
    setAttribute(Qt::WA_QuitOnClose, false);
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setPixelSize(11);
    setFont(f);
    setFixedSize(202, 81);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(0, 12, 202, 16);
    Label1->setAlignment(Qt::AlignCenter);
    lblTime = new QLabel(this);
    lblTime->setObjectName(QStringLiteral("lblTime"));
    lblTime->setGeometry(0, 28, 202, 14);
    lblTime->setAlignment(Qt::AlignCenter);
    m_tick.setInterval(250);
    connect(&m_tick, &QTimer::timeout, this, [this] { showTime(); });
    Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    Cancel->setGeometry(16, 44, 75, 25);
    Cancel->setAutoDefault(false);
    Next = new QPushButton(QStringLiteral("Next"), this);
    Next->setObjectName(QStringLiteral("Next"));
    Next->setGeometry(111, 44, 75, 25);
    Next->setAutoDefault(false);
    // The buttons keep their English words; a screen reader says what they do in German.
    Cancel->setAccessibleName(QStringLiteral("Abbrechen"));
    Next->setAccessibleName(QStringLiteral("Weiter"));
    connect(Cancel, &QPushButton::clicked, this, [this] { CancelClick(); });
    connect(Next, &QPushButton::clicked, this, [this] { NextClick(); });
}

void TfrmScript::startClock(std::optional<double> total) {
    m_clock.emplace(total);
    m_elapsed.start();
    m_tick.start();
    showTime();
}

void TfrmScript::lineShown(double seconds) {
    if (!m_clock)
        return;
    m_clock->lineShown(seconds, static_cast<double>(m_elapsed.elapsed()) / 1000.0);
    showTime();
}

void TfrmScript::stopClock() {
    m_tick.stop();
    m_clock.reset();
    lblTime->clear();
    lblTime->setAccessibleName(QString());
}

void TfrmScript::showTime() {
    if (!m_clock)
        return;
    const QString text =
        QString::fromStdString(m_clock->text(static_cast<double>(m_elapsed.elapsed()) / 1000.0));
    if (text == lblTime->text())
        return;
    lblTime->setText(text);
    lblTime->setAccessibleName(QStringLiteral("Zeit des Skripts: ") + text);
}

void TfrmScript::NextClick() {
    m_output.scriptNext();
}

// The main window, the view of the output, hides this dialog.
void TfrmScript::CancelClick() {
    m_output.scriptCancel();
}

void TfrmScript::reject() {
    CancelClick();
}

void TfrmScript::closeEvent(QCloseEvent* event) {
    // Not from the frame (a window manager that shows a close button anyway, or Alt+F4): only
    // Cancel, Esc and the player end a run.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmScript::showEvent(QShowEvent* event) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}

void TfrmScript::hideEvent(QHideEvent* event) {
    // FormHide: whatever hid the dialog, the main window can be used again.
    if (m_mainWindow)
        m_mainWindow->setEnabled(true);
    QDialog::hideEvent(event);
}

} // namespace tovin
