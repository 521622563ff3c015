#include <gtest/gtest.h>

#include "engines/SoundBank.h"

#include <set>
#include <string>

using namespace skerrow;

TEST (SoundBank, HasOneHundredUniquelyNamedEntries)
{
    const auto& bank = getSoundBank();
    ASSERT_EQ (bank.size(), 100u);
    EXPECT_EQ (builtInSoundCount, 100);

    EXPECT_STREQ (bank[0].name, "Off");
    EXPECT_STREQ (bank[0].category, "");
    EXPECT_EQ (bank[0].engine, engineOff);
    EXPECT_STREQ (bank[1].name, "Tovel Lead");

    std::set<std::string> names;
    for (const auto& p : bank)
        names.insert (p.name);

    EXPECT_EQ (names.size(), 100u);

    const auto& list = getSoundNames();
    ASSERT_EQ (list.size(), bank.size());

    for (size_t i = 0; i < bank.size(); ++i)
        EXPECT_EQ (list[i], bank[i].name) << i;

    // The same storage: the list is made from the bank, not copied text.
    EXPECT_EQ (&getSoundBank(), &bank);
}

TEST (SoundBank, CategoriesComeInConsecutiveBlocks)
{
    const std::pair<const char*, int> blocks[] {
        { "", 1 }, { "Skerrow Classics", 4 }, { "Pianos", 8 }, { "Keys", 6 }, { "Organs", 4 },
        { "Synth Leads", 9 }, { "Pads", 7 }, { "Bass", 6 }, { "808s", 8 }, { "Plucks", 5 },
        { "Bells & Mallets", 6 }, { "Strings & Brass", 4 }, { "Modern", 10 }, { "Rap & Club", 19 },
        { "Kawaii FX", 3 },
    };

    const auto& bank = getSoundBank();
    size_t index = 0;

    for (const auto& [category, size] : blocks)
    {
        for (int k = 0; k < size; ++k, ++index)
        {
            ASSERT_LT (index, bank.size());
            EXPECT_STREQ (bank[index].category, category) << index;
        }
    }

    EXPECT_EQ (index, bank.size());
}

TEST (SoundBank, SampleRowsHoldTheirSettings)
{
    const auto& bank = getSoundBank();

    const auto& bass808 = bank[3];
    EXPECT_STREQ (bass808.name, "808 Bass");
    EXPECT_EQ (bass808.engine, engine808);
    EXPECT_FLOAT_EQ (bass808.modDecay, 0.04f);
    EXPECT_FLOAT_EQ (bass808.decay, 1.4f);
    EXPECT_FLOAT_EQ (bass808.sustain, 0.25f);
    EXPECT_FLOAT_EQ (bass808.glide, 0.05f);
    EXPECT_TRUE (bass808.mono);
    EXPECT_FLOAT_EQ (bass808.drive, 2.2f);
    EXPECT_FLOAT_EQ (bass808.cutoff, 18000.0f);   // untouched default

    const auto& organ = bank[19];
    EXPECT_STREQ (organ.name, "Drawbar Organ");
    EXPECT_EQ (organ.engine, engineOrgan);
    EXPECT_EQ (organ.drawbars, (std::array<float, 7> { 0.8f, 1.0f, 0.8f, 0.5f, 0.3f, 0.0f, 0.2f }));
    EXPECT_FLOAT_EQ (organ.vibratoRate, 6.2f);

    const auto& wobble = bank[44];
    EXPECT_STREQ (wobble.name, "Wobble Bass");
    EXPECT_EQ (wobble.waveform2, 3);
    EXPECT_FLOAT_EQ (wobble.osc2Semitones, -12.0f);
    EXPECT_FLOAT_EQ (wobble.lfoRate, 4.0f);
    EXPECT_FLOAT_EQ (wobble.lfoDepth, 2.2f);

    const auto& honky = bank[9];
    EXPECT_STREQ (honky.name, "Honky Tonk");
    EXPECT_EQ (honky.engine, enginePiano);
    EXPECT_FLOAT_EQ (honky.pianoDetuneCents, 9.0f);

    const auto& rage = bank[85];
    EXPECT_STREQ (rage.name, "Rage Supersaw");
    EXPECT_EQ (rage.unison, 7);
    EXPECT_FLOAT_EQ (rage.unisonCents, 45.0f);

    const auto& zap = bank[99];
    EXPECT_STREQ (zap.name, "Laser Zap");
    EXPECT_STREQ (zap.category, "Kawaii FX");
    EXPECT_FLOAT_EQ (zap.osc2Semitones, 36.0f);
    EXPECT_FLOAT_EQ (zap.level, 0.5f);
}

TEST (SoundBank, APresetStartsFromTheDefaults)
{
    const SoundPreset p ("Name", "Category", engineAnalog);

    EXPECT_STREQ (p.name, "Name");
    EXPECT_STREQ (p.category, "Category");
    EXPECT_EQ (p.engine, engineAnalog);
    EXPECT_EQ (p.waveform1, 2);
    EXPECT_EQ (p.waveform2, 7);
    EXPECT_EQ (p.osc2Semitones, 0.0f);
    EXPECT_EQ (p.osc2Cents, 0.0f);
    EXPECT_EQ (p.osc2Level, 0.0f);
    EXPECT_EQ (p.unison, 1);
    EXPECT_EQ (p.unisonCents, 0.0f);
    EXPECT_EQ (p.fmRatio, 1.0f);
    EXPECT_EQ (p.fmIndex, 0.0f);
    EXPECT_EQ (p.modDecay, 0.5f);
    EXPECT_EQ (p.cutoff, 18000.0f);
    EXPECT_EQ (p.resonance, 0.0f);
    EXPECT_EQ (p.filterEnvAmount, 0.0f);
    EXPECT_EQ (p.keyTrack, 0.5f);
    EXPECT_EQ (p.filterDecay, 0.3f);
    EXPECT_EQ (p.attack, 0.005f);
    EXPECT_EQ (p.decay, 0.3f);
    EXPECT_EQ (p.sustain, 0.8f);
    EXPECT_EQ (p.release, 0.2f);
    EXPECT_EQ (p.vibratoRate, 5.5f);
    EXPECT_EQ (p.vibratoDepth, 0.0f);
    EXPECT_EQ (p.glide, 0.0f);
    EXPECT_FALSE (p.mono);
    EXPECT_EQ (p.drive, 0.0f);
    EXPECT_EQ (p.level, 1.0f);
    EXPECT_EQ (p.noiseLevel, 0.0f);
    EXPECT_EQ (p.lfoRate, 0.0f);
    EXPECT_EQ (p.lfoDepth, 0.0f);
    EXPECT_EQ (p.drawbars, (std::array<float, 7> {}));
    EXPECT_EQ (p.pianoBright, 1.0f);
    EXPECT_EQ (p.pianoDecay, 1.0f);
    EXPECT_EQ (p.pianoDetuneCents, 1.0f);
}
