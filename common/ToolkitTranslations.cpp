/*
 * Loads Qt's German qtbase texts and keeps the installed translator in a static pointer, which
 * makes later calls return at once.
 */
#include "ToolkitTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace tovin {

bool installToolkitTranslations() {
    static QTranslator* installed = nullptr;
    if (installed)
        return true;
    // A failed load deletes the translator and leaves `installed` null, so a later call tries
    // again.
    auto translator = std::make_unique<QTranslator>(qApp);
    if (!translator->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    installed = translator.release();
    QCoreApplication::installTranslator(installed);
    return true;
}

} // namespace tovin
