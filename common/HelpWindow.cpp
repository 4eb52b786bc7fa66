#include "HelpWindow.h"

#include "SafeFile.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHideEvent>
#include <QTextDocument>
#include <QVBoxLayout>

#include <limits>

namespace tovin {

namespace {
QPointer<HelpWindow> g_window;

QWidget* mainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QMainWindow"))
            return w;
    return nullptr;
}

// The window help is asked for from: a modal dialog if one is open (it blocks every other
// window), else the active window, else the program's main window.
QWidget* askingWindow(const QWidget* help) {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    QWidget* active = QApplication::activeWindow();
    if (active == help)
        return help->parentWidget() ? help->parentWidget() : mainWindow();
    return active ? active : mainWindow();
}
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
    belongTo(askingWindow(this));
    // The pages' style sheet and pictures are found beside them.
    m_browser->setSearchPaths({QFileInfo(page.toLocalFile()).absolutePath()});
    m_browser->setSource(page);
    show();
    m_placed = true;
    raise();
    activateWindow();
    m_browser->setFocus();
}

void HelpWindow::belongTo(QWidget* owner) {
    QWidget* current = parentWidget();
    if (owner == current || owner == this)
        return;
    if (current)
        current->removeEventFilter(this);
    const bool shown = isVisible();
    const QRect place = geometry();
    // A new parent hides the window and forgets where it was.
    setParent(owner, windowFlags());
    // Disabled with the window it belonged to (the main window, while a dialog keeps it so), it
    // follows its new one.
    setEnabled(true);
    if (m_placed)
        setGeometry(place);
    if (owner)
        owner->installEventFilter(this);
    if (shown) {
        // Shown again as it was, not as a window asking for the keyboard.
        const bool quiet = testAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_ShowWithoutActivating, true);
        show();
        setAttribute(Qt::WA_ShowWithoutActivating, quiet);
    }
}

bool HelpWindow::eventFilter(QObject* watched, QEvent* event) {
    // The dialog help belonged to has closed, perhaps to be deleted: a closed help window goes
    // back to the main window. One still open stays as it is, in front, with the user's keyboard
    // (shown anew, the window manager would take that away from the window the user is in).
    if (watched == parentWidget() && event->type() == QEvent::Hide && !event->spontaneous() &&
        parentWidget() != mainWindow() && !isVisible())
        belongTo(mainWindow());
    return QWidget::eventFilter(watched, event);
}

void HelpWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The keyboard goes back to the window help was asked from, as it would after a dialog.
    if (!event->spontaneous() && isActiveWindow() && parentWidget() && parentWidget()->isVisible())
        parentWidget()->window()->activateWindow();
}

HelpWindow* HelpWindow::instance() {
    if (!g_window) {
        // Owned by the program's main window, so that it goes with it.
        QWidget* owner = mainWindow();
        g_window = new HelpWindow(owner);
        if (owner)
            owner->installEventFilter(g_window);
        // Without a main window, or once it has been given back, nothing else deletes it.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, g_window, &QObject::deleteLater);
    }
    return g_window;
}

HelpWindow* HelpWindow::existing() {
    return g_window;
}

} // namespace tovin
