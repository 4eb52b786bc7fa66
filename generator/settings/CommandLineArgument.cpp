/*
 * Chooses an action from the last three characters of a path, and then only if the file system has
 * a suitable file there.
 */
#include "CommandLineArgument.h"

#include <QFileInfo>
#include <QString>

namespace tovin {

namespace {

// `suffix` must be exactly three characters long; the size check keeps the subtraction from
// wrapping on shorter paths.
bool endsWith(const std::string& path, const char* suffix) {
    return path.size() >= 3 && path.compare(path.size() - 3, 3, suffix) == 0;
}

} // namespace

CommandLineAction classifyArgument(const std::string& path) {
    if (path.empty())
        return CommandLineAction::None;
    const QFileInfo info(QString::fromStdString(path));
    if (endsWith(path, "tns"))
        return info.isFile() ? CommandLineAction::PlayScript : CommandLineAction::None;
    if (endsWith(path, "tnp"))
        return info.exists() && !info.isDir() ? CommandLineAction::LoadToneSettings : CommandLineAction::None;
    return CommandLineAction::None;
}

} // namespace tovin
