#include "WindowOutputPanel.h"

#include "Catalogue.h"
#include "LedShape.h"
#include "TfrmGenerator.h"
#include "TfrmScript.h"

#include <QAction>
#include <QComboBox>
#include <QMessageBox>
#include <QRegularExpression>

namespace tovin {

std::string WindowOutputPanel::buffersText() const {
    return m_window.Buffers->currentText().toStdString();
}

std::string WindowOutputPanel::bufferSizeText() const {
    return m_window.BufferSizeEdit->currentText().toStdString();
}

int WindowOutputPanel::soundQualityIndex() const {
    return m_window.cboSoundQuality->currentIndex();
}

void WindowOutputPanel::setOutputSettingsEnabled(bool enabled) {
    for (QComboBox* list : {m_window.FSList, m_window.Buffers, m_window.BufferSizeEdit, m_window.WaveDevice,
                            m_window.cboSoundQuality})
        list->setEnabled(enabled);
}

void WindowOutputPanel::setLedRunning(bool running) {
    m_window.LED->setBrushColor(running ? QColor(0, 255, 0) : QColor(255, 0, 0));
}

void WindowOutputPanel::showMessage(const std::string& text) {
    // A lone carriage return is the message's line break (the sound-card error uses one); Qt's
    // labels only break at line feeds.
    QString shown = QString::fromStdString(text);
    shown.replace(QRegularExpression(QStringLiteral("\r(?!\n)")), QStringLiteral("\n"));
    QMessageBox box(QMessageBox::NoIcon, catalogueText(TextId::ProductName), shown, QMessageBox::Ok,
                    &m_window);
    box.exec();
}

void WindowOutputPanel::hideScriptDialog() {
    if (TfrmScript* dialog = m_window.scriptDialog())
        dialog->hide();
}

bool WindowOutputPanel::flashWhenFinished() const {
    return m_window.Flashscreenwhenfinished1->isChecked();
}

} // namespace tovin
