/*
 * Encodes a picture as PNG in memory first and hands only the finished bytes to replaceFile, so an
 * encoding failure is reported before replaceFile is called at all.
 */
#include "PngFile.h"

#include "SafeFile.h"

#include <QBuffer>

namespace tovin {

QByteArray pngBytes(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return png;
}

bool writePngFile(const QImage& image, const QString& path, QString& error) {
    const QByteArray png = pngBytes(image);
    if (png.isEmpty()) {
        error = QStringLiteral("Cannot write file \"%1\". The picture could not be written").arg(path);
        return false;
    }
    // A FileError becomes false and its own message; any other exception passes on to the caller.
    try {
        replaceFile(path.toStdString(),
                    std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
    } catch (const FileError& e) {
        error = QString::fromStdString(e.what());
        return false;
    }
    return true;
}

} // namespace tovin
