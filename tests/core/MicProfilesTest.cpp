/*
 * Checks how microphone profiles travel between a JSON file, the MicProfile struct and the
 * processor. The fixture points the platform folders at a temporary directory, so a test can write
 * raw JSON, load it, save over it and inspect the file without touching the user's own. Loading
 * falls back to the setup's built-in values piece by piece, while saving reports failure through
 * its return value. Two tests carry a profile on into a Processor, one by a direct call and one
 * through its timer. The last test parses JSON without any file.
 */
#include <gtest/gtest.h>

#include "platform/PlatformFolders.h"
#include "support/ProcessorHarness.h"

#include <limits>

using namespace skerrow;
using namespace skerrow::test;

namespace
{

/** Gives each test its own empty home, and puts the shared one back afterwards. */
struct MicProfileFixture  : public ::testing::Test
{
    MicProfileFixture()
    {
        // The old root is worked out as the parent of the current application data folder, so it
        // must be read before the root is changed below.
        previousRoot = platform::userApplicationDataFolder().getParentDirectory();
        // createTempFile only picks an unused name, so the folder has to be made here.
        root.createDirectory();
        platform::setTestFolderRoot (root);
    }

    ~MicProfileFixture() override
    {
        // The shared root goes back first, so the platform folders do not point at a directory
        // that is being deleted.
        platform::setTestFolderRoot (previousRoot);
        root.deleteRecursively();
    }

    void writeProfiles (const juce::String& json)
    {
        // A failed ASSERT leaves only this helper. The calling test is marked as failed but
        // carries on.
        ASSERT_TRUE (micProfilesFile().replaceWithText (json));
    }

    juce::var readProfiles()
    {
        return juce::JSON::parse (micProfilesFile().loadFileAsString());
    }

    juce::File previousRoot;
    juce::File root { juce::File::createTempFile ("mic-profiles") };
};

} // namespace

TEST_F (MicProfileFixture, WithoutAFileEachSetupGivesItsBuiltInValues)
{
    // The expected values per setup: 0 and 3 share one set of defaults, 1 and 2 another.
    struct Case { int setup; float gate, hp; int input; };

    for (const auto& c : { Case { 0, -48, 80, 0 }, Case { 1, -50, 90, 1 }, Case { 2, -50, 90, 1 }, Case { 3, -48, 80, 0 } })
    {
        const auto profile = loadMicProfile (c.setup);
        EXPECT_EQ (profile.gate, c.gate) << c.setup;
        EXPECT_EQ (profile.hp, c.hp) << c.setup;
        EXPECT_EQ (profile.input, c.input) << c.setup;
        EXPECT_EQ (profile.calibration.toArray(), Calibration().toArray());
        EXPECT_FALSE (profile.calibrated);
        EXPECT_TRUE (profile.when.isEmpty());
    }

    EXPECT_EQ (micSetupNames(), juce::StringArray ({ "Generic", "M-Audio AIR series", "Focusrite Scarlett", "My Taste Test" }));
}

TEST_F (MicProfileFixture, EntriesOverrideOnlyWhatTheyHold)
{
    writeProfiles (R"({
        "3": { "hp": 120, "input": 2, "f1": [700, 500], "low": [0.4, 0.2, 0.1, 0.9], "calibrated": true, "when": "20261219T091500.000Z" },
        "2": "not an object"
    })");

    const auto three = loadMicProfile (3);
    EXPECT_EQ (three.gate, -48.0f);            // absent: the built-in value
    EXPECT_EQ (three.hp, 120.0f);
    EXPECT_EQ (three.input, 2);
    // Arrays are merged element by element. The file gives two numbers, so the first two are
    // replaced and the last three, 300, 480 and 330, stay built in.
    EXPECT_EQ (three.calibration.f1, (std::array<float, 5> { 700, 500, 300, 480, 330 }));
    EXPECT_EQ (three.calibration.f2, Calibration().f2);
    // Three values fit, so the fourth number in the file, 0.9, is ignored.
    EXPECT_EQ (three.calibration.low, (std::array<float, 3> { 0.4f, 0.2f, 0.1f }));
    EXPECT_TRUE (three.calibrated);
    EXPECT_EQ (three.when, "20261219T091500.000Z");

    // An entry that is not an object counts as absent and leaves the built-in values in place.
    const auto two = loadMicProfile (2);
    EXPECT_EQ (two.gate, -50.0f);
    EXPECT_EQ (two.input, 1);
}

TEST_F (MicProfileFixture, CalibrationValuesFromTheFileAreFiniteAndInRange)
{
    writeProfiles (R"({ "0": { "f1": [1e9, -5, "x", null, 400], "high": [2, -1, 0.25] } })");

    const auto c = loadMicProfile (0).calibration;
    // Formants are limited to 50 to 5000, so 1e9 becomes 5000 and -5 becomes 50. The text and the
    // null keep their places in the array, which is why 400 still lands in the fifth slot and not
    // the third.
    EXPECT_EQ (c.f1, (std::array<float, 5> { 5000, 50, 300, 480, 400 }));
    EXPECT_EQ (c.high, (std::array<float, 3> { 1.0f, 0.0f, 0.25f }));
}

// Every number is limited while it is still a double: a huge one is no overflow
// (an int from 1e30, a float from 1e39), and what is absent, not a number or
// not finite keeps the setup's built-in value, never a 0 dB gate.
TEST_F (MicProfileFixture, ScalarsAreLimitedToTheirRangesOrKeepTheBuiltIns)
{
    writeProfiles (R"({
        "0": { "gate": -1e39, "hp": 1e39, "input": 1e30 },
        "1": { "gate": 1e300, "hp": -1e30, "input": -1e30 },
        "2": { "input": 1, "calibrated": true },
        "3": { "gate": "loud", "hp": null, "input": [2], "f2": [1e39, -1e39, 1e-39] }
    })");

    struct Case { int setup; float gate, hp; int input; };

    // The limits match the ranges of the processor's parameters: gate -75 to -20, hp 20 to 300,
    // input 0 to 2. Setups 0 and 1 push the three values to opposite ends. Setup 2 holds only an
    // input, and setup 3 holds values of the wrong type, so both keep their built-in gate and hp.
    for (const auto& c : { Case { 0, -75, 300, 2 }, Case { 1, -20, 20, 0 }, Case { 2, -50, 90, 1 }, Case { 3, -48, 80, 0 } })
    {
        const auto profile = loadMicProfile (c.setup);
        EXPECT_EQ (profile.gate, c.gate) << c.setup;
        EXPECT_EQ (profile.hp, c.hp) << c.setup;
        EXPECT_EQ (profile.input, c.input) << c.setup;
    }

    EXPECT_EQ (loadMicProfile (3).calibration.f2, (std::array<float, 5> { 5000, 50, 50, 900, 800 }));

    float values[3] { 1.0f, 2.0f, 3.0f };
    // Used directly, the array reader limits numbers only to what a float can hold. The narrower
    // formant limits seen above are applied outside it.
    readFloatArray (juce::JSON::parse ("[1e39, -1e39, \"x\"]"), values, 3);
    EXPECT_EQ (values[0], std::numeric_limits<float>::max());
    EXPECT_EQ (values[1], -std::numeric_limits<float>::max());
    EXPECT_EQ (values[2], 3.0f);
}

TEST_F (MicProfileFixture, ARootThatIsNoObjectIsReplacedOnSave)
{
    // All four texts are valid JSON whose root is not an object: two arrays, a number and a
    // string. Loading treats them like an empty file, and saving must start a new object instead
    // of adding to them.
    for (const char* text : { "[]", "[{ \"gate\": -30 }]", "17", "\"text\"" })
    {
        writeProfiles (text);
        EXPECT_EQ (loadMicProfile (2).gate, -50.0f) << text;

        MicProfile p;
        p.gate = -41.0f;
        saveMicProfile (p, 2);

        EXPECT_TRUE (readProfiles().getDynamicObject() != nullptr) << text;
        EXPECT_EQ (loadMicProfile (2).gate, -41.0f) << text;
    }
}

TEST_F (MicProfileFixture, CorruptJsonGivesBuiltInsAndIsReplacedOnSave)
{
    // The text breaks off in the middle of an entry. The -20 it did contain must not be picked up.
    writeProfiles ("{ \"1\": { \"gate\": -20, ");
    EXPECT_EQ (loadMicProfile (1).gate, -50.0f);

    MicProfile p;
    p.gate = -40.0f;
    EXPECT_TRUE (saveMicProfile (p, 1));

    const auto root = readProfiles();
    ASSERT_TRUE (root.isObject());
    EXPECT_EQ ((double) root["1"]["gate"], -40.0);
    EXPECT_EQ (loadMicProfile (1).gate, -40.0f);
}

TEST_F (MicProfileFixture, SavingOneSetupKeepsTheOthersAndReplacesItsEntryWhole)
{
    writeProfiles (R"({ "1": { "gate": -33, "custom": "kept" }, "3": { "gate": -10, "extra": 5 } })");
    // Both sides of the later comparison go through the same parse and print, so differences in
    // spacing in the file do not count, only content and key order.
    const auto before = juce::JSON::toString (readProfiles()["1"]);

    MicProfile p;
    p.gate = -44.0f;
    p.hp = 150.0f;
    p.input = 2;
    // A single element is changed, so a save or load that swapped f1 with f2 or shifted an index
    // would show up in the comparison below.
    p.calibration.f2[4] = 777.0f;
    p.calibrated = true;
    p.when = "20261220T120000.000+0100";
    saveMicProfile (p, 3);

    const auto root = readProfiles();
    EXPECT_EQ (juce::JSON::toString (root["1"]), before);

    auto* three = root["3"].getDynamicObject();
    ASSERT_NE (three, nullptr);

    juce::StringArray keys;
    for (const auto& property : three->getProperties())
        keys.add (property.name.toString());

    // StringArray compares in order, so this fixes the sequence of the keys too. The old entry's
    // "extra" is gone, because the entry is written anew rather than merged.
    EXPECT_EQ (keys, juce::StringArray ({ "gate", "hp", "input", "f1", "f2", "low", "high", "calibrated", "when" }));
    EXPECT_TRUE (micProfilesFile().loadFileAsString().contains ("\r\n"));

    const auto loaded = loadMicProfile (3);
    EXPECT_EQ (loaded.gate, -44.0f);
    EXPECT_EQ (loaded.hp, 150.0f);
    EXPECT_EQ (loaded.input, 2);
    EXPECT_EQ (loaded.calibration.toArray(), p.calibration.toArray());
    EXPECT_TRUE (loaded.calibrated);
    EXPECT_EQ (loaded.when, p.when);
}

TEST_F (MicProfileFixture, WithoutAnAppDataFolderNothingIsReadOrWritten)
{
    // A root that is a plain file makes every platform folder unavailable.
    auto blocker = root.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("x"));

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    // Joining a name to an empty File could end up in the working directory or at the root of the
    // disk, so both are checked. The state beforehand is noted because a folder of that name may
    // already be there.
    const bool hadMorvel = cwd.getChildFile ("MORVEL").exists();
    platform::setTestFolderRoot (blocker);

    EXPECT_EQ (appDataFolder(), juce::File());
    EXPECT_EQ (micProfilesFile(), juce::File());

    MicProfile p;
    p.gate = -21.0f;
    EXPECT_FALSE (saveMicProfile (p, 2));

    EXPECT_EQ (loadMicProfile (2).gate, -50.0f);
    EXPECT_EQ (blocker.loadFileAsString(), "x");
    EXPECT_EQ (cwd.getChildFile ("MORVEL").exists(), hadMorvel);
    EXPECT_FALSE (juce::File ("/MORVEL").exists());
}

// A file that cannot be replaced (here a folder with something in it in its place)
// is reported, not taken for saved.
TEST_F (MicProfileFixture, AFailedWriteIsReported)
{
    ASSERT_TRUE (micProfilesFile().createDirectory());
    ASSERT_TRUE (micProfilesFile().getChildFile ("kept").replaceWithText ("x"));

    MicProfile p;
    p.gate = -21.0f;
    EXPECT_FALSE (saveMicProfile (p, 3));
    EXPECT_TRUE (micProfilesFile().isDirectory());
}

TEST_F (MicProfileFixture, ApplyingGenericWithoutAFileRestoresTheDefaults)
{
    Processor p;
    // All three values are moved off their defaults first. Otherwise the checks below would pass
    // even if applying the setup did nothing.
    setPlain (p, "gate", -30.0f);
    setPlain (p, "hp", 250.0f);
    setPlain (p, "input", 2.0f);

    Calibration measured;
    measured.f1.fill (600.0f);
    p.setCalibration (measured);

    p.applyMicSetup (0);

    // Parameter values are stored as 0 to 1 and converted back, which costs some precision. The
    // low cut has a skewed range and gets the wider tolerance; the choice comes back as a whole
    // index.
    EXPECT_NEAR (plainOf (p, "gate"), -48.0f, 1.0e-3f);
    EXPECT_NEAR (plainOf (p, "hp"), 80.0f, 1.0e-2f);
    EXPECT_EQ (plainOf (p, "input"), 0.0f);
    EXPECT_EQ (p.calibration.load().toArray(), Calibration().toArray());

    const auto formants = p.getVowelFormants();
    EXPECT_EQ (formants.first, Calibration().f1);
    EXPECT_EQ (formants.second, Calibration().f2);
}

TEST_F (MicProfileFixture, TheTimerAppliesAChangedSetupFromTheFile)
{
    writeProfiles (R"({ "3": { "gate": -60, "hp": 40, "input": 2, "f1": [800, 490, 310, 470, 340] } })");

    Processor p;
    setPlain (p, "mic", 3.0f);
    // The callback is called by hand, so the test needs neither a running message loop nor a wait.
    p.timerCallback();

    EXPECT_EQ (p.appliedMicSetup.load(), 3);
    EXPECT_NEAR (plainOf (p, "gate"), -60.0f, 1.0e-3f);
    EXPECT_NEAR (plainOf (p, "hp"), 40.0f, 1.0e-2f);
    EXPECT_EQ (plainOf (p, "input"), 2.0f);
    EXPECT_EQ (p.calibration.load().f1[0], 800.0f);
    EXPECT_EQ (p.portStatus, "Use Options > MIDI Output");
}

TEST (MicProfileJson, NumbersBeyondTheirTypesAreNeverCast)
{
    // Converting a double to an int that cannot hold it is undefined behaviour in C++, so the
    // limit has to come before the cast. An input of 1e300 must give 2, and -7.5 must give 0.
    const auto root = juce::JSON::parse (R"({ "1": { "gate": 1e300, "hp": -1e39, "input": 1e300 },
                                              "2": { "gate": -40, "input": -7.5 } })");
    const auto one = micProfileFromJson (root, 1);
    EXPECT_TRUE (std::isfinite (one.gate));
    EXPECT_TRUE (std::isfinite (one.hp));
    EXPECT_EQ (one.input, 2);

    const auto two = micProfileFromJson (root, 2);
    EXPECT_EQ (two.gate, -40.0f);
    EXPECT_EQ (two.input, 0);
}
