#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tovin {

// The desktop's means of keeping the screen saver off. Implementations deal with the session bus;
// a missing bus or service makes both calls do nothing.
class ScreenSaverBus {
public:
    virtual ~ScreenSaverBus() = default;
    virtual void inhibit(const std::string& application, const std::string& reason) = 0;
    virtual void uninhibit() = 0;
};

// Several of those held and released together: the screen saver's service and the session's
// sleep inhibition.
class ScreenSaverBusGroup : public ScreenSaverBus {
public:
    void add(std::unique_ptr<ScreenSaverBus> bus) { m_buses.push_back(std::move(bus)); }
    void inhibit(const std::string& application, const std::string& reason) override {
        for (auto& bus : m_buses)
            bus->inhibit(application, reason);
    }
    void uninhibit() override {
        for (auto& bus : m_buses)
            bus->uninhibit();
    }

private:
    std::vector<std::unique_ptr<ScreenSaverBus>> m_buses;
};

// Decides when the screen saver is kept off: while the output is active and the option
// DisableScreensaver is checked. Releases on destruction.
class ScreenSaverInhibition {
public:
    ScreenSaverInhibition(ScreenSaverBus* bus, std::string application, std::string reason);
    ~ScreenSaverInhibition();
    ScreenSaverInhibition(const ScreenSaverInhibition&) = delete;
    ScreenSaverInhibition& operator=(const ScreenSaverInhibition&) = delete;

    void setOutputActive(bool active);
    void setOptionChecked(bool checked);
    bool held() const { return m_held; }

private:
    void update();

    ScreenSaverBus* m_bus;
    std::string m_application;
    std::string m_reason;
    bool m_outputActive = false;
    bool m_optionChecked = false;
    bool m_held = false;
};

} // namespace tovin
