#pragma once

#include "FrequencySliderLogic.h"

#include <QWidget>

#include <functional>
#include <string>

class QLineEdit;
class QSlider;

namespace tovin {

// The main window's side of the slider window: its frequency field, its constant page, the
// engine's sample rate, its bandwidth step and its menu item.
class FrequencySliderHost {
public:
    virtual ~FrequencySliderHost() = default;
    virtual std::string frequencyText() const = 0; // fEdit
    virtual void setFrequencyText(const std::string& text) = 0;
    virtual void selectConstantPage() = 0;
    virtual std::int32_t sampleRate() const = 0;
    virtual void FSListChange() = 0;
    virtual void frequencySliderClosed() = 0; // FreqSlider1 loses its check mark
    // Runs a handler so that no error leaves the event (the main window's error box).
    virtual void guarded(const std::function<void()>& handler) = 0;
};

// "Frequency Control": a logarithmic slider for the constant frequency between two typed bounds.
class TfrmFrequencySlider : public QWidget, private FrequencySliderView {
    Q_OBJECT
public:
    explicit TfrmFrequencySlider(FrequencySliderHost& host, QWidget* parent = nullptr);

    // Creation handler: applies the main window's bandwidth choice again, which sets the range.
    // Run by start-up once the main window knows this window.
    void FormCreate();
    void FormResize();
    void FreqSliderChange();
    void MinFreqEditExit();
    void MaxFreqEditExit();

    // FrequencySliderDisplay: set by the core (the bandwidth step and the recompute).
    FrequencySliderDisplay& display() { return *this; }
    void setSliderPosition(int position) override;
    void setHighest(int position) override;
    void setMaxFreqText(const std::string& text) override;
    // Opening: the slider goes to the frequency of `text` when it is a positive number.
    void moveToFrequencyText(const std::string& text);

    QSlider* FreqSlider = nullptr;
    QLineEdit* MinFreqEdit = nullptr;
    QLineEdit* MaxFreqEdit = nullptr;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // FrequencySliderView
    int position() const override;
    int lowest() const override;
    int highest() const override;
    void setLowest(int position) override;
    std::string minFreqText() const override;
    std::string maxFreqText() const override;
    void setMinFreqText(const std::string& text) override;
    bool sliderWindowActive() const override;
    std::string frequencyText() const override;
    void setFrequencyText(const std::string& text) override;
    void selectConstantPage() override;
    std::int32_t sampleRate() const override;

    FrequencySliderHost& m_host;
    FrequencySliderLogic m_logic;
};

} // namespace tovin
