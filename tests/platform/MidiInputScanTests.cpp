/*
 * Checks the rule that decides which MIDI inputs may be switched on by themselves, and the planner
 * that compares the present inputs with what earlier scans recorded. FakeMidiDevices keeps the
 * planner's lists between scans and applies each plan to its own set of enabled inputs. The tests
 * edit the present or enabled inputs between scans, to act as a cable or a user would, and then
 * check the next plan. A drop-out is noticed only if a scan runs while the device is away.
 */
#include <gtest/gtest.h>

#include "platform/MidiInputScan.h"

#include <set>

namespace
{
using skerrow::platform::isAutoEnableMidiInput;
using skerrow::platform::MidiInputChange;
using skerrow::platform::planMidiInputScan;

// The identifier counts as well as the name: "Timer" is turned down for its client number 0, not
// for its wording.
struct ExclusionCase
{
    const char* name;
    const char* identifier;
    bool autoEnable;
};

// GoogleTest finds this through the argument's namespace and uses it to describe a case. Without
// it, a failing case would be printed as raw bytes.
void PrintTo (const ExclusionCase& c, std::ostream* os)
{
    *os << c.name << ", " << c.identifier;
}

class AutoEnableRule : public ::testing::TestWithParam<ExclusionCase> {};

TEST_P (AutoEnableRule, DecidesFromNameAndIdentifier)
{
    const auto& c = GetParam();
    EXPECT_EQ (isAutoEnableMidiInput (juce::MidiDeviceInfo { c.name, c.identifier }), c.autoEnable) << c.name << " / " << c.identifier;
}

// Excluded names are matched without regard to case, as the SKERROW and LOOPMIDI rows show. Near
// misses such as "DAWless Box" and client 10 guard against a match that is too broad.
INSTANTIATE_TEST_SUITE_P (Names, AutoEnableRule, ::testing::Values (
    ExclusionCase { "Keystation 49 MIDI 1",         "24-0",  true  },
    ExclusionCase { "USB MIDI Interface",           "28-0",  true  },
    ExclusionCase { "Shadow Hills Controller",      "30-0",  true  },   // "dow" without the space is fine
    ExclusionCase { "DAWless Box",                  "31-0",  true  },   // no leading space before "daw"
    ExclusionCase { "Skerrow MIDI Out",             "129-0", false },
    ExclusionCase { "SKERROW",                      "129-1", false },
    ExclusionCase { "loopMIDI Port",                "130-0", false },
    ExclusionCase { "LOOPMIDI Port 2",              "130-1", false },
    ExclusionCase { "Studio DAW Out",               "131-0", false },
    ExclusionCase { "Launchkey InControl",          "32-1",  false },
    ExclusionCase { "IAC Driver Bus 1",             "133-0", false },
    ExclusionCase { "Midi Through Port-0",          "14-0",  false },
    ExclusionCase { "VirMIDI 2-0",                  "20-0",  false },
    ExclusionCase { "Announce",                     "0-1",   false },   // ALSA system client
    ExclusionCase { "Timer",                        "0-0",   false },
    ExclusionCase { "Keyboard on client ten",       "10-0",  true  }));  // "10-" is not client 0

//==============================================================================
/** A device manager stand-in: which inputs are enabled, changed only by applied plans. */
struct FakeMidiDevices
{
    juce::Array<juce::MidiDeviceInfo> present;
    std::set<juce::String> enabled;
    // The planner's memory: it updates both lists in place, so they have to live as long as the
    // fake and be handed to every scan.
    juce::StringArray seen, vanished;
    // Counts applied enable changes over all scans. Enabling an input twice would leave the set
    // unchanged, so only this number shows a repeat.
    int enableCount = 0;

    // Plans first and applies afterwards, so the planner's question about an input is answered
    // from the state before this scan.
    juce::Array<MidiInputChange> scan()
    {
        auto changes = planMidiInputScan (present,
                                          [this] (const juce::String& id) { return enabled.count (id) > 0; },
                                          seen, vanished);
        for (auto& c : changes)
        {
            if (c.enable)
            {
                enabled.insert (c.identifier);
                ++enableCount;
            }
            else
            {
                enabled.erase (c.identifier);
            }
        }

        return changes;
    }

    // Removes the device from the present list only. Its enabled entry stays until the next scan,
    // which is how the planner can tell that it was on when it went.
    void unplug (const juce::String& identifier)
    {
        present.removeIf ([&] (const juce::MidiDeviceInfo& d) { return d.identifier == identifier; });
    }

    bool isEnabled (const juce::String& id) const { return enabled.count (id) > 0; }
};

// The first two pass the automatic rule; the loopMIDI port is turned down by its name.
const juce::MidiDeviceInfo keyboard { "Keystation 49 MIDI 1", "24-0" };
const juce::MidiDeviceInfo pads     { "Pad Controller", "25-0" };
const juce::MidiDeviceInfo loopback { "loopMIDI Port", "130-0" };

TEST (MidiInputScan, NoInputsChangeNothing)
{
    FakeMidiDevices devices;
    EXPECT_TRUE (devices.scan().isEmpty());
    EXPECT_TRUE (devices.seen.isEmpty());
}

TEST (MidiInputScan, NewInputsAreEnabledOnceAndExcludedOnesNever)
{
    FakeMidiDevices devices;
    devices.present = { keyboard, loopback };

    const auto first = devices.scan();
    ASSERT_EQ (first.size(), 1);
    EXPECT_EQ (first[0], (MidiInputChange { keyboard.identifier, true }));
    EXPECT_FALSE (devices.isEnabled (loopback.identifier));
    // The excluded input is recorded as seen as well, although no change was planned for it.
    EXPECT_EQ (devices.seen, juce::StringArray (keyboard.identifier, loopback.identifier));

    // A device plugged in later is picked up by the next scan; nothing is repeated.
    devices.present.add (pads);
    const auto second = devices.scan();
    ASSERT_EQ (second.size(), 1);
    EXPECT_EQ (second[0], (MidiInputChange { pads.identifier, true }));

    EXPECT_TRUE (devices.scan().isEmpty());
    // One each for the keyboard and the pads over three scans.
    EXPECT_EQ (devices.enableCount, 2);
}

TEST (MidiInputScan, AnInputAlreadyEnabledIsNotEnabledAgain)
{
    FakeMidiDevices devices;
    devices.present = { keyboard };
    devices.enabled.insert (keyboard.identifier);   // restored from the saved device setup

    // Already on, so there is nothing to change, yet the input still has to be recorded as seen.
    EXPECT_TRUE (devices.scan().isEmpty());
    EXPECT_TRUE (devices.seen.contains (keyboard.identifier));
}

TEST (MidiInputScan, AnInputTheUserDisabledStaysOffEvenAcrossAReplug)
{
    FakeMidiDevices devices;
    devices.present = { keyboard };
    devices.scan();

    devices.enabled.erase (keyboard.identifier);    // the user turns it off in the settings
    // Present and off but seen before, so it must not be taken for a new input.
    EXPECT_TRUE (devices.scan().isEmpty());

    devices.unplug (keyboard.identifier);
    // This scan has to run while the device is away, or the planner would never learn of the
    // replug. It plans nothing because an input that is off needs no closing.
    EXPECT_TRUE (devices.scan().isEmpty());
    devices.present.add (keyboard);
    EXPECT_TRUE (devices.scan().isEmpty());
    EXPECT_FALSE (devices.isEnabled (keyboard.identifier));
}

TEST (MidiInputScan, ARepluggedIsClosedWhenItGoesAndEnabledWhenItReturns)
{
    FakeMidiDevices devices;
    devices.present = { keyboard, pads };
    devices.scan();

    devices.unplug (keyboard.identifier);
    const auto gone = devices.scan();
    ASSERT_EQ (gone.size(), 1);
    // An input that was on when it went is switched off and forgotten as seen, while the pads,
    // still present, are left alone.
    EXPECT_EQ (gone[0], (MidiInputChange { keyboard.identifier, false }));
    EXPECT_FALSE (devices.seen.contains (keyboard.identifier));
    EXPECT_TRUE (devices.isEnabled (pads.identifier));

    devices.present.add (keyboard);
    const auto back = devices.scan();
    ASSERT_EQ (back.size(), 1);
    EXPECT_EQ (back[0], (MidiInputChange { keyboard.identifier, true }));
    EXPECT_TRUE (devices.isEnabled (keyboard.identifier));
}

TEST (MidiInputScan, AnExcludedInputEnabledByHandComesBackOnAfterADropOut)
{
    FakeMidiDevices devices;
    devices.present = { keyboard, loopback, pads };
    devices.scan();
    ASSERT_FALSE (devices.isEnabled (loopback.identifier));

    devices.enabled.insert (loopback.identifier);   // the user turns the cable on in the settings
    devices.enabled.erase (pads.identifier);        // and the pads off

    // All three go before a single scan, which must then tell the two that were on from the pads,
    // which were off.
    for (auto* id : { &loopback.identifier, &keyboard.identifier, &pads.identifier })
        devices.unplug (*id);

    const auto gone = devices.scan();
    ASSERT_EQ (gone.size(), 2);
    // The order is that in which the inputs were first listed, not that in which they were
    // unplugged.
    EXPECT_EQ (gone[0], (MidiInputChange { keyboard.identifier, false }));
    EXPECT_EQ (gone[1], (MidiInputChange { loopback.identifier, false }));

    devices.present = { pads, loopback, keyboard };
    const auto back = devices.scan();
    ASSERT_EQ (back.size(), 2);
    // The order now follows the new present list. The loopback returns on because it was on when
    // it vanished; the exclusion by name only matters for an input's first appearance.
    EXPECT_EQ (back[0], (MidiInputChange { loopback.identifier, true }));
    EXPECT_EQ (back[1], (MidiInputChange { keyboard.identifier, true }));
    EXPECT_FALSE (devices.isEnabled (pads.identifier));
    EXPECT_TRUE (devices.vanished.isEmpty());

    // Back to normal: the next drop-out and return behave the same way again.
    EXPECT_TRUE (devices.scan().isEmpty());
    // A second round shows that no leftover from the first one changes the outcome.
    devices.unplug (loopback.identifier);
    devices.scan();
    devices.present.add (loopback);
    devices.scan();
    EXPECT_TRUE (devices.isEnabled (loopback.identifier));
}

TEST (MidiInputScan, IdentifiersAreComparedCaseSensitively)
{
    FakeMidiDevices devices;
    devices.present.add (juce::MidiDeviceInfo { "Synth A", "usb-a" });
    devices.scan();

    devices.present.add (juce::MidiDeviceInfo { "Synth B", "USB-A" });
    // A comparison that ignored case would take "USB-A" for the input already seen and plan
    // nothing.
    const auto changes = devices.scan();
    ASSERT_EQ (changes.size(), 1);
    EXPECT_EQ (changes[0].identifier, "USB-A");
}

} // namespace
