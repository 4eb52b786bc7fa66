// Saves a picture of the main window as the program creates it (German texts, first-start
// defaults), for the README. Usage: tovin_screenshot <file.png> [<splash.png>]
#include "OfflineSink.h"
#include "Startup.h"
#include "TfrmGenerator.h"
#include "TfrmStartSplash.h"

#include <QApplication>
#include <QPixmap>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <file.png>\n", argv[0]);
        return 2;
    }
    const QString target = QString::fromLocal8Bit(argv[1]);
    if (argc > 2 && !tovin::TfrmStartSplash::keyedPicture().save(QString::fromLocal8Bit(argv[2])))
        std::fprintf(stderr, "cannot write %s\n", argv[2]);

    tovin::StartupOptions options;
    options.showSplash = false;
    options.sleep = [](int) {};
    // No sound card is needed for a picture; two devices make the device list visible.
    options.makeBackend = [] { return std::make_unique<tovin::OfflineSink>(); };
    options.devices = [] {
        return std::vector<tovin::PlaybackDevice>{{"plughw:CARD=PCH,DEV=0", "HDA Intel PCH, ALC892 Analog"},
                                                  {"plughw:CARD=Headset,DEV=0", "USB Headset, USB Audio"}};
    };
    tovin::GeneratorStartup startup({}, std::move(options));
    startup.createWindows();
    tovin::TfrmGenerator* window = startup.mainWindow();
    window->show();
    window->activateWindow();

    int status = 1;
    QTimer::singleShot(500, [&] {
        const QPixmap picture = window->grab();
        status = picture.save(target) ? 0 : 1;
        if (status)
            std::fprintf(stderr, "cannot write %s\n", argv[1]);
        app.quit();
    });
    app.exec();
    return status;
}
