#pragma once

#include "ConfigHome.h"
#include "GeneratorCore.h"
#include "GuiTestSupport.h"
#include "HelpSystem.h"
#include "OfflineSink.h"
#include "TfrmGenerator.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tovin::testing {

// A main window on an offline sink, with a fixed device list and help pages captured, not opened.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        help::setOpener([this](const QUrl& url) { openedHelp.push_back(url.fileName().toStdString()); });
        window = makeWindow({"Card A", "Card B"});
    }

    void TearDown() override {
        window.reset();
        EXPECT_TRUE(watcher.seen().empty()) << "unexpected dialog: " << watcher.seen().front();
        help::setOpener({});
    }

    // Each device is listed by its description and opened as "test:" and its description.
    std::unique_ptr<TfrmGenerator> makeWindow(const std::vector<std::string>& devices,
                                              QString argument = {}) {
        auto backend = std::make_unique<OfflineSink>([this](const std::uint8_t* data, int size) {
            if (onPlayed)
                onPlayed(data, size);
        });
        sink = backend.get();
        GeneratorSetup setup;
        setup.backend = std::move(backend);
        for (const std::string& description : devices)
            setup.devices.push_back({"test:" + description, description});
        setup.commandLineArgument = std::move(argument);
        return std::make_unique<TfrmGenerator>(std::move(setup));
    }

    void showAndActivate() { ASSERT_TRUE(testing::showAndActivate(*window)); }
    template <typename T> T* child(const char* name) { return namedChild<T>(*window, name); }

    ConfigHome configHome;
    ModalWatcher watcher;
    OfflineSink* sink = nullptr;
    // Called for every buffer the sink plays, while it plays.
    std::function<void(const std::uint8_t* data, int size)> onPlayed;
    std::unique_ptr<TfrmGenerator> window;
    std::vector<std::string> openedHelp;
};

} // namespace tovin::testing
