// The frequency slider window on its own, with the main window's side as plain values.
#include "ShellTestSupport.h"
#include "TfrmFrequencySlider.h"

#include <QLineEdit>
#include <QSlider>
#include <QTest>

namespace tovin::testing {
namespace {

// Tests the slider window against plain values: the struct plays the main window's part, and the
// fixture links the two to each other. The window reads the frequency and sample rate through the
// host interface and writes back through it, so tests compare fEdit and the counters with the
// slider's position. The expected numbers fit position = round(1000 * log10(f / 2)): 1000 Hz is
// 2699, position 0 is 2 Hz. The host needs its window pointer before FormCreate, which calls back
// into FSListChange.
struct MainWindowSide : FrequencySliderHost {
    std::string fEdit = "1000";
    int constantPageSelections = 0;
    std::int32_t fs = 22050;
    int fsListChanges = 0;
    int closedNotes = 0;
    std::vector<std::string> errors;
    TfrmFrequencySlider* window = nullptr;

    std::string frequencyText() const override { return fEdit; }
    void setFrequencyText(const std::string& text) override { fEdit = text; }
    void selectConstantPage() override { ++constantPageSelections; }
    std::int32_t sampleRate() const override { return fs; }
    void FSListChange() override {
        ++fsListChanges;
        window->setHighest(sliderscale::highestPosition(fs));
        window->setMaxFreqText(sliderscale::maxFreqText(fs));
    }
    void frequencySliderClosed() override { ++closedNotes; }
    // Records an exception instead of letting it reach Qt's event handling, which does not support
    // handlers that throw; TearDown then fails the test with its text.
    void guarded(const std::function<void()>& handler) override {
        try {
            handler();
        } catch (const std::exception& e) {
            errors.push_back(e.what());
        }
    }
};

class SliderWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        window = std::make_unique<TfrmFrequencySlider>(host);
        host.window = window.get();
        window->FormCreate();
    }
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    void TearDown() override { EXPECT_TRUE(host.errors.empty()) << host.errors.front(); }

    void showAndActivate() {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(waitFor([this] { return window->isActiveWindow(); }));
    }

    // Types into a bound field as a user would and presses Enter.
    void typeAndEnter(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        ASSERT_TRUE(waitFor([edit] { return edit->hasFocus(); }));
        edit->selectAll();
        // Delete does the emptying: for an empty text keyClicks sends no key, and the field must
        // still end up blank.
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // Declared before the window, which works on this object: members are destroyed in reverse
    // order, so the host outlives it.
    MainWindowSide host;
    ModalWatcher watcher;
    std::unique_ptr<TfrmFrequencySlider> window;
};

TEST_F(SliderWindowTest, CreationTakesTheRangeFromTheBandwidth) {
    EXPECT_EQ(host.fsListChanges, 1);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Frequency Control"));
    EXPECT_TRUE(window->windowFlags() & Qt::Tool);
    EXPECT_EQ(window->FreqSlider->minimum(), 0);
    EXPECT_EQ(window->FreqSlider->maximum(), 3741);
    EXPECT_EQ(window->FreqSlider->tickInterval(), 100);
    EXPECT_EQ(window->MinFreqEdit->text(), QStringLiteral("20"));
    EXPECT_EQ(window->MaxFreqEdit->text(), QStringLiteral("11025"));
    EXPECT_EQ(window->pos(), QPoint(0, 0));
    EXPECT_EQ(window->size(), QSize(770, 71));
    EXPECT_FALSE(window->isVisible());
}

TEST_F(SliderWindowTest, BoundFieldsAreCheckedWhenEnterMovesTheFocusToTheSlider) {
    showAndActivate();
    // 11025 falls between two positions: it rounds to 3741, and 2 * 10^3.741 is about 11016, which
    // replaces the typed text.
    typeAndEnter(window->MaxFreqEdit, QStringLiteral("11025"));
    EXPECT_TRUE(window->FreqSlider->hasFocus());
    EXPECT_EQ(window->MaxFreqEdit->text(), QStringLiteral("11016"));
    EXPECT_EQ(window->FreqSlider->maximum(), 3741);

    typeAndEnter(window->MinFreqEdit, QStringLiteral("1,5"));
    EXPECT_EQ(window->MinFreqEdit->text(), QStringLiteral("2"));

    // 10 Hz lies below the new lower end of 20, position 1000, so the frequency is expected to
    // rise to it. The later upper end of 5000 keeps 20 inside the range and leaves the field
    // alone.
    host.fEdit = "10";
    typeAndEnter(window->MinFreqEdit, QStringLiteral("20"));
    EXPECT_EQ(window->FreqSlider->minimum(), 1000);
    EXPECT_EQ(host.fEdit, "20");

    typeAndEnter(window->MaxFreqEdit, QStringLiteral("5000"));
    EXPECT_EQ(window->FreqSlider->maximum(), 3398);
    EXPECT_EQ(host.fEdit, "20");

    // Emptied: stays empty, the range stays.
    typeAndEnter(window->MaxFreqEdit, QString());
    EXPECT_EQ(window->MaxFreqEdit->text(), QString());
    EXPECT_EQ(window->FreqSlider->maximum(), 3398);
}

TEST_F(SliderWindowTest, MovingTheSliderWritesTheFrequencyOnlyWhenItsWindowIsActive) {
    window->setSliderPosition(2000); // moved from the main window: no write-back
    EXPECT_EQ(window->FreqSlider->value(), 2000);
    EXPECT_EQ(host.fEdit, "1000");
    EXPECT_EQ(host.constantPageSelections, 0);

    showAndActivate();
    window->FreqSlider->setFocus();
    window->FreqSlider->setValue(3699);
    EXPECT_EQ(host.fEdit, "10001");
    EXPECT_EQ(host.constantPageSelections, 1);
    // One key press is one position, a factor of 10^0.001 or about 0.23 percent: 10001 becomes
    // 9978.
    QTest::keyClick(window->FreqSlider, Qt::Key_Left);
    EXPECT_EQ(window->FreqSlider->value(), 3698);
    EXPECT_EQ(host.fEdit, "9978");
}

TEST_F(SliderWindowTest, OpeningPositionLeavesTheFrequencyField) {
    // Position 2699 stands for 1000, so a write-back would lose the fraction. Negative and
    // non-numeric texts leave the position as it was.
    host.fEdit = "1000.5";
    window->moveToFrequencyText(host.fEdit);
    EXPECT_EQ(window->FreqSlider->value(), 2699);
    window->moveToFrequencyText("-5");
    window->moveToFrequencyText("abc");
    EXPECT_EQ(window->FreqSlider->value(), 2699);
    EXPECT_EQ(host.fEdit, "1000.5");
}

TEST_F(SliderWindowTest, LayoutFollowsTheWidthAndTheHeightStaysInItsLimits) {
    showAndActivate();
    window->resize(1000, 71);
    ASSERT_TRUE(waitFor([this] { return window->width() == 1000; }));
    EXPECT_EQ(window->FreqSlider->width(), 995);
    EXPECT_EQ(window->MaxFreqEdit->x(), 920);
    window->resize(1000, 300);
    ASSERT_TRUE(waitFor([this] { return window->height() == window->maximumHeight(); }));
    window->resize(1000, 10);
    ASSERT_TRUE(waitFor([this] { return window->height() == window->minimumHeight(); }));
    // Whole window 79..105 with the design's tool-window frame of 25 pixels.
    EXPECT_EQ(window->minimumHeight(), 54);
    EXPECT_EQ(window->maximumHeight(), 80);
}

TEST_F(SliderWindowTest, ClosingHidesAndTellsTheMainWindow) {
    showAndActivate();
    // Moved off (0, 0), the place given at creation, so that the last check can tell a kept
    // position from a reset one.
    window->move(40, 50);
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(host.closedNotes, 1);
    window->show();
    EXPECT_EQ(window->pos(), QPoint(40, 50));
}

} // namespace
} // namespace tovin::testing
