#pragma once

#include <QImage>
#include <QString>

namespace tovin {

// Writes `image` as PNG in place of `path` (replaceFile): a failed write leaves no half picture.
// False and `error`, a message naming the file, when it cannot be written.
bool writePngFile(const QImage& image, const QString& path, QString& error);

} // namespace tovin
