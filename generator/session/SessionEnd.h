#pragma once

class QWidget;

namespace tovin {

// Closes `window` through its close handler when the desktop session ends: when the session
// manager asks the program to save its state, and on SIGTERM or SIGHUP (a logout that ends the
// session's processes). The close handler then does what it does for any other close: the
// generator stores its settings, the editor asks about unsaved changes. When the close goes
// through, the program ends; when the handler refuses it (the user keeps the editor open), the
// session manager is told so and the program goes on, ready for the next signal.
void closeAtSessionEnd(QWidget& window);

} // namespace tovin
