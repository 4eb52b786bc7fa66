#pragma once

#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

namespace tovin {

// The help window's browser. Pages, style sheets and pictures are read as every other file of the
// program is (a regular file only, never waiting, within a bound); a page that cannot be read shows
// which page it is and why, instead of an empty window.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    using QTextBrowser::QTextBrowser;

    // The most of one page, style sheet or picture that is read.
    static constexpr std::size_t kMaxBytes = 8 * 1024 * 1024;

    QVariant loadResource(int type, const QUrl& name) override;

    // The page shown in place of one that could not be read.
    static QString unreadablePage(const QString& path, const QString& reason);
};

// The program's own help window: the German help pages shown in a text browser, links between
// them followed inside it, so no outside browser is needed. One per program, made when help is
// first asked for; closing it never ends the program.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows `page` (a local file, optionally with an anchor), raised and with the keyboard.
    void showPage(const QUrl& page);
    QTextBrowser* browser() const { return m_browser; }

    // The program's help window, made on first use.
    static HelpWindow* instance();
    // The window if it has been made, else null.
    static HelpWindow* existing();

private:
    QTextBrowser* m_browser;
};

} // namespace tovin
