#include "HelpWindow.h"

#include "SafeFile.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QTextDocument>
#include <QVBoxLayout>

#include <limits>

namespace tovin {

namespace {
QPointer<HelpWindow> g_window;
} // namespace

QVariant HelpBrowser::loadResource(int type, const QUrl& name) {
    // The resources built into the program are not the user's files.
    if (!name.isLocalFile())
        return QTextBrowser::loadResource(type, name);
    const QString path = name.toLocalFile();
    try {
        const std::string bytes =
            readDocumentFile(QFile::encodeName(path).toStdString(),
                             {std::numeric_limits<std::size_t>::max(), kMaxBytes, kMaxBytes});
        return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    } catch (const FileError& e) {
        // A style sheet or a picture that cannot be read leaves the page without it.
        if (type != QTextDocument::HtmlResource)
            return {};
        return unreadablePage(path, QString::fromLocal8Bit(e.what()));
    }
}

QString HelpBrowser::unreadablePage(const QString& path, const QString& reason) {
    return QStringLiteral("<html><head><title>Hilfe</title></head><body>"
                          "<h1>Hilfeseite nicht lesbar</h1>"
                          "<p>Die Hilfeseite <b>%1</b> konnte nicht gelesen werden.</p>"
                          "<p>Grund: %2</p>"
                          "<p>Die Hilfeseiten werden mit dem Programm im Ordner <b>%3</b> "
                          "installiert.</p></body></html>")
        .arg(QFileInfo(path).fileName().toHtmlEscaped(), reason.toHtmlEscaped(),
             QFileInfo(path).absolutePath().toHtmlEscaped());
}

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window), m_browser(new HelpBrowser(this)) {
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
