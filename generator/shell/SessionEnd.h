#pragma once

class QWidget;

namespace tovin {

// Closes `window` through its close handler when the desktop session ends: when the session
// manager asks the program to save its state, and on SIGTERM or SIGHUP (a logout that ends the
// session's processes). The close handler then stores the settings as for any other close.
void closeAtSessionEnd(QWidget& window);

} // namespace tovin
