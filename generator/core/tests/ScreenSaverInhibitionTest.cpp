/*
 * Checks that the screen saver is held off exactly while sound is being output and the user's
 * option is checked. ScreenSaverInhibition gets both conditions as separate notifications, in
 * either order, and calls the bus when their combination changes. CallLog takes the place of the
 * bus and writes each call down as a letter, so a whole sequence is compared as one string. The
 * bus is passed as a plain pointer and is called during destruction too, so it has to outlive the
 * inhibition.
 */
#include "ScreenSaverInhibition.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tovin {
namespace {

// Records the calls as "I" (inhibit) and "U" (uninhibit).
struct CallLog : ScreenSaverBus {
    std::string calls;
    // Hold the arguments of the latest inhibit call.
    std::string application, reason;
    void inhibit(const std::string& app, const std::string& why) override {
        calls += 'I';
        application = app;
        reason = why;
    }
    void uninhibit() override { calls += 'U'; }
};

// The calls strictly alternate, starting with 'I': a repeated notification changes nothing and
// adds no letter.
TEST(ScreenSaverInhibition, HeldWhileActiveAndChecked) {
    // Steps: 'A' output starts, 'a' output stops, 'O' option checked, 'o' option unchecked.
    const struct {
        const char* steps;
        const char* calls;
    } cases[] = {
        {"OA", "I"},                      // play with the option on
        {"OAa", "IU"},                    // released at stop
        {"A", ""},                        // option off: never
        {"AaAa", ""},      {"OAo", "IU"}, // option unchecked while playing
        {"AO", "I"},                      // option checked while playing
        {"OAaAa", "IUIU"},                // one inhibition per tone
        {"OOAA", "I"},                    // repeated notifications hold one inhibition
        {"Oa", ""},                       // a stop without a start
    };
    for (const auto& c : cases) {
        CallLog bus;
        // Carries the state out of the inner block, since the inhibition no longer exists after
        // it.
        bool held = false;
        {
            ScreenSaverInhibition inhibition(&bus, "tovinator", "Ton wird abgespielt");
            for (const char* s = c.steps; *s; ++s) {
                switch (*s) {
                case 'A':
                    inhibition.setOutputActive(true);
                    break;
                case 'a':
                    inhibition.setOutputActive(false);
                    break;
                case 'O':
                    inhibition.setOptionChecked(true);
                    break;
                case 'o':
                    inhibition.setOptionChecked(false);
                    break;
                }
            }
            held = inhibition.held();
            // Compared while the inhibition is still alive, because its destructor may add a final
            // 'U'.
            EXPECT_EQ(bus.calls, c.calls) << c.steps;
        }
        // With alternating calls, an odd number means that the last one was an 'I' without its
        // 'U'.
        EXPECT_EQ(held, std::string(c.calls).size() % 2 == 1) << c.steps;
        // Ending the program releases what is held.
        const std::string afterEnd = bus.calls;
        // For "OA" the log has grown from "I" to "IU" by now; where nothing was ever inhibited it
        // stays empty.
        EXPECT_TRUE(afterEnd.empty() || afterEnd.back() == 'U') << c.steps;
    }
}

TEST(ScreenSaverInhibition, PassesNameAndReason) {
    CallLog bus;
    ScreenSaverInhibition inhibition(&bus, "tovinator", "Ton wird abgespielt");
    inhibition.setOptionChecked(true);
    inhibition.setOutputActive(true);
    EXPECT_EQ(bus.application, "tovinator");
    EXPECT_EQ(bus.reason, "Ton wird abgespielt");
}

TEST(ScreenSaverInhibition, AGroupHoldsAndReleasesEveryMember) {
    auto first = std::make_unique<CallLog>();
    auto second = std::make_unique<CallLog>();
    // The group takes over ownership below, so these pointers are kept to read the logs and are
    // valid as long as the group exists.
    CallLog* a = first.get();
    CallLog* b = second.get();
    ScreenSaverBusGroup group;
    group.add(std::move(first));
    group.add(std::move(second));
    {
        ScreenSaverInhibition inhibition(&group, "Tovin Generator", "Ton wird abgespielt");
        inhibition.setOptionChecked(true);
        inhibition.setOutputActive(true);
        inhibition.setOutputActive(false);
        inhibition.setOutputActive(true);
    }
    for (const CallLog* log : {a, b}) {
        // The last 'U' comes from the end of the inner block, which destroys the inhibition while
        // its output is still active.
        EXPECT_EQ(log->calls, "IUIU");
        EXPECT_EQ(log->application, "Tovin Generator");
        EXPECT_EQ(log->reason, "Ton wird abgespielt");
    }
}

// Without a bus the state is tracked all the same, so held() tells what is wanted, not that a bus
// has confirmed it.
TEST(ScreenSaverInhibition, NoBusChangesNothingElse) {
    ScreenSaverInhibition inhibition(nullptr, "tovinator", "x");
    inhibition.setOptionChecked(true);
    inhibition.setOutputActive(true);
    EXPECT_TRUE(inhibition.held());
    inhibition.setOutputActive(false);
    EXPECT_FALSE(inhibition.held());
}

} // namespace
} // namespace tovin
