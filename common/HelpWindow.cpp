#include "HelpWindow.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace tovin {

namespace {
QPointer<HelpWindow> g_window;
} // namespace

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window), m_browser(new QTextBrowser(this)) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Hilfe"));
    // Left open, it must not keep the program running once its main window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(640, 560);
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    m_browser->setAccessibleName(QStringLiteral("Hilfetext"));
    // Pages link to each other; a link to the web goes to the desktop's browser.
    m_browser->setOpenLinks(true);
    m_browser->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = m_browser->documentTitle();
        setWindowTitle(title.isEmpty() ? QStringLiteral("Hilfe") : title);
    });
    auto* close = new QAction(this);
    close->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)});
    connect(close, &QAction::triggered, this, &QWidget::close);
    addAction(close);
}

void HelpWindow::showPage(const QUrl& page) {
    // The pages' style sheet and pictures are found beside them.
    m_browser->setSearchPaths({QFileInfo(page.toLocalFile()).absolutePath()});
    m_browser->setSource(page);
    show();
    raise();
    activateWindow();
    m_browser->setFocus();
}

HelpWindow* HelpWindow::instance() {
    if (!g_window) {
        // Owned by the program's main window, so that it goes with it.
        QWidget* owner = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->inherits("QMainWindow")) {
                owner = w;
                break;
            }
        }
        g_window = new HelpWindow(owner);
        if (!owner)
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, g_window, &QObject::deleteLater);
    }
    return g_window;
}

HelpWindow* HelpWindow::existing() {
    return g_window;
}

} // namespace tovin
