#pragma once

#include <QString>

class QWidget;

namespace tovin {

// The buttons a window's title bar offers. None of the windows can be maximised: all have fixed
// sizes.
enum class FrameButtons {
    None,          // the script dialog: it cannot be closed from its frame
    Close,         // the About dialog and the message boxes
    MinimizeClose, // the main window
};

// Sets the window's flags for these buttons. On X, where the toolkit reads "no buttons" as
// "everything", the window-manager hints are written at every show.
void setFrameButtons(QWidget* window, FrameButtons buttons);

// Keeps a dialog above `owner` (its transient parent) without making it a child widget, which
// would disable it whenever the owner is disabled.
void keepAbove(QWidget* dialog, QWidget* owner);

// What the window system lets a program do with its own windows. X sets a window's opacity and
// puts it where the program asks; a Wayland compositor does neither: it places every window itself
// and shows no opacity of a whole window (a window can only paint itself translucent).
bool windowOpacityWorks();
bool windowPositionsWork();
bool runningOnWayland();

// The application's title: the caption of the program's message boxes. Kept apart from the
// toolkit's display name, which it would append to every window's caption.
QString applicationTitle();
void setApplicationTitle(const QString& title);

} // namespace tovin
