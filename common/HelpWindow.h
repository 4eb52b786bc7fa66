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
//
// It belongs to the window help was asked from: a modal dialog (or a window that keeps the main
// window disabled) would otherwise block it, and the window manager would stack it behind. As the
// dialog's own window it comes up in front of it and takes the keys and the wheel while the dialog
// is open; closed, it gives the keyboard back to that window. Help asked for from the main window
// belongs to it again; a help window still open when its dialog closes stays open in front.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows `page` (a local file, optionally with an anchor) in front of the window that asked for
    // it, raised and with the keyboard.
    void showPage(const QUrl& page);
    QTextBrowser* browser() const { return m_browser; }

    // The program's help window, made on first use.
    static HelpWindow* instance();
    // The window if it has been made, else null.
    static HelpWindow* existing();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Makes `owner` the window this one belongs to, keeping its place and whether it is shown.
    void belongTo(QWidget* owner);

    QTextBrowser* m_browser;
    bool m_placed = false; // shown once: its place is the user's
};

} // namespace tovin
