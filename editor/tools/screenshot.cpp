// Saves a picture of the editor window with a short script open, for the README and the AppStream
// metadata. Usage: pandrel_screenshot <file.png>
#include "TMainForm.h"

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <file.png>\n", argv[0]);
        return 2;
    }
    // The directory and the script in it are removed when main() returns.
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("Lautsprechertest.tns"));
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write("tone 1000 5 0 50 100\r\nsweep 20 20000 30 0 50 90 1\r\ndelay 2\r\nend\r\n") < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(script));
        return 1;
    }
    // Closing writes out what is still buffered, so the window reads the complete script.
    file.close();

    tovin::editor::TMainForm window;
    window.show();
    window.loadCommandLineScript({script});
    window.activateWindow();

    // Stays 1 when the event loop ends before the picture is taken, for example because the window
    // was closed.
    int status = 1;
    // The timer fires inside app.exec(), which gives the window half a second to lay out and paint
    // first.
    QTimer::singleShot(500, [&] {
        status = window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
        if (status)
            std::fprintf(stderr, "cannot write %s\n", argv[1]);
        app.quit();
    });
    app.exec();
    return status;
}
