#include "WindowFrame.h"

#include "Catalogue.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <cstdint>
#include <cstdlib>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

namespace tovin {

namespace {

#if QT_CONFIG(xcb)
// The window manager's frame hints: only moving, a title and a border.
void writeTitleOnlyHints(QWidget* window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return;
    xcb_connection_t* connection = x11->connection();
    static const char name[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
    if (!atom)
        return;
    enum : std::uint32_t {
        HintFunctions = 1,
        HintDecorations = 2,
        FunctionMove = 4,
        DecorBorder = 2,
        DecorTitle = 8
    };
    const std::uint32_t hints[5] = {HintFunctions | HintDecorations, FunctionMove, DecorBorder | DecorTitle,
                                    0, 0};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()),
                        atom->atom, atom->atom, 32, 5, hints);
    std::free(atom);
}
#endif

// Rewrites the hints before every mapping: the toolkit writes its own whenever the flags change.
class TitleOnlyFrame : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
#if QT_CONFIG(xcb)
        if (event->type() == QEvent::Show && QGuiApplication::platformName() == QLatin1String("xcb"))
            writeTitleOnlyHints(static_cast<QWidget*>(watched));
#endif
        return QObject::eventFilter(watched, event);
    }
};

// Sets the transient parent again at every show: the platform window reads it when it is mapped.
class TransientFor : public QObject {
public:
    TransientFor(QWidget* dialog, QWidget* owner) : QObject(dialog), m_owner(owner) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && m_owner) {
            auto* dialog = static_cast<QWidget*>(watched);
            // The owner's native window exists from here on, even while it is not shown (a script
            // run from the command line).
            m_owner->winId();
            if (QWindow* window = dialog->windowHandle())
                window->setTransientParent(m_owner->windowHandle());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_owner;
};

QString& storedTitle() {
    static QString title = catalogueText(TextId::ProductName);
    return title;
}

} // namespace

void setFrameButtons(QWidget* window, FrameButtons buttons) {
    Qt::WindowFlags flags = window->windowType() | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (buttons != FrameButtons::None)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (buttons == FrameButtons::MinimizeClose)
        flags |= Qt::WindowMinimizeButtonHint;
    window->setWindowFlags(flags);
    if (buttons == FrameButtons::None)
        window->installEventFilter(new TitleOnlyFrame(window));
}

void keepAbove(QWidget* dialog, QWidget* owner) {
    dialog->installEventFilter(new TransientFor(dialog, owner));
}

QString applicationTitle() {
    return storedTitle();
}

bool runningOnWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool windowOpacityWorks() {
    return !runningOnWayland();
}

bool windowPositionsWork() {
    return !runningOnWayland();
}

void setApplicationTitle(const QString& title) {
    storedTitle() = title;
}

} // namespace tovin
