#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

namespace skerrow
{

/** Per-singer reference values that vowels and beatbox hits are judged against. */
struct Calibration
{
    std::array<float, 5> f1 { 750.0f, 480.0f, 300.0f, 480.0f, 330.0f };     // first formant of A E I O U, Hz
    std::array<float, 5> f2 { 1250.0f, 2000.0f, 2300.0f, 900.0f, 800.0f };  // second formant of A E I O U, Hz
    std::array<float, 3> low { 0.55f, 0.12f, 0.03f };                        // low-band share of kick, snare, hi-hat
    std::array<float, 3> high { 0.03f, 0.18f, 0.55f };                       // high-band share of kick, snare, hi-hat

    static constexpr int numValues = 16;

    /** The 16 values in the stored order: f1, f2, low, high. */
    std::array<float, numValues> toArray() const noexcept;
    static Calibration fromArray (const std::array<float, numValues>& values) noexcept;

    /** Value i limited to its sane range (formants 50..5000 Hz, shares 0..1);
        a value that is not finite gives the fallback. Limited in double, so a
        value read from a file never overflows the float.
    */
    static float sanitiseValue (int index, double value, float fallback) noexcept;
};

/** The Processor's calibration: 16 atomics, so the audio thread can read it per block. */
struct AtomicCalibration
{
    AtomicCalibration() noexcept;

    void store (const Calibration& c) noexcept;
    Calibration load() const noexcept;

    void storeValue (int index, float value) noexcept    { values[(size_t) index].store (value); }
    float loadValue (int index) const noexcept           { return values[(size_t) index].load(); }

    std::array<std::atomic<float>, Calibration::numValues> values;
};

/** The settings of one microphone setup. */
struct MicProfile
{
    float gate = -48.0f;        // dB
    float hp = 80.0f;           // Hz
    int32_t input = 0;          // 0 Auto, 1 Input 1, 2 Input 2
    Calibration calibration;
    bool calibrated = false;
    juce::String when;          // ISO 8601 time of the TASTE TEST, without dividers
};

constexpr int numMicSetups = 4;

/** The "mic" choices: "Generic", "M-Audio AIR series", "Focusrite Scarlett", "My Taste Test". */
const juce::StringArray& micSetupNames();

/** The built-in values of a setup, before the profile file is consulted. */
MicProfile builtInMicProfile (int setupIndex);

/** A setup's profile from the parsed profile file: the built-in values with the
    file's entry for the setup on top (non-numbers and out-of-range values skipped).
*/
MicProfile micProfileFromJson (const juce::var& root, int setupIndex);

/** One setup's entry of the profile file, as micProfileFromJson reads it back. */
juce::var micProfileToJson (const MicProfile& profile);

/** The product's folder in the user's application data (created when missing),
    or an invalid File when the application data folder cannot be found.
*/
juce::File appDataFolder();

/** appDataFolder() / "mic-profiles.json", or an invalid File. */
juce::File micProfilesFile();

MicProfile loadMicProfile (int setupIndex);

/** Stores the profile under the setup's index, keeping the other setups' entries.
    Returns false when nothing was written (no folder, or the file could not be replaced).
*/
bool saveMicProfile (const MicProfile& profile, int setupIndex);

/** Overwrites the first min(array length, count) floats with the array's finite
    numbers (limited to the float range); other elements leave their float alone.
*/
void readFloatArray (const juce::var& value, float* out, int count);
juce::var makeFloatArray (const float* values, int count);

} // namespace skerrow
