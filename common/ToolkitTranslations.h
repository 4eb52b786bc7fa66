#pragma once

namespace tovin {

// Installs the toolkit's own German texts (file dialogs, standard buttons, context menus) for the
// whole program, once. Returns whether they were found; without them those texts stay English.
bool installToolkitTranslations();

} // namespace tovin
