// Fuzz target: reading the stored settings from a settings file of any contents. Each input is a
// file of its own, so the settings layer's cache of parsed files never answers for an older one.
#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static unsigned long count = 0;
    const QString path =
        QDir::tempPath() +
        QStringLiteral("/tovin-fuzz-settings-%1-%2.conf").arg(static_cast<qint64>(getpid())).arg(++count);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        if (file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
            static_cast<qint64>(size))
            std::abort();
    }
    const tovin::SettingsStore store(path);
    const auto settings = store.read();
    QFile::remove(path);
    // What was read must be written and read back unchanged.
    if (settings) {
        if (!store.write(*settings))
            std::abort();
        const auto again = store.read();
        QFile::remove(path);
        if (!again || *again != *settings)
            std::abort();
    }
    return 0;
}
