#pragma once

#include <QUrl>
#include <QWidget>

class QTextBrowser;

namespace tovin {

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
