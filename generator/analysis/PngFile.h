#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace tovin {

// `image` as the bytes of a PNG file; empty when it cannot be encoded.
QByteArray pngBytes(const QImage& image);

// Writes `image` as PNG in place of `path` (replaceFile): a failed write leaves no half picture.
// False and `error`, a message naming the file, when it cannot be written.
bool writePngFile(const QImage& image, const QString& path, QString& error);

} // namespace tovin
