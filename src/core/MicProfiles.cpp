/*
 * Keeps microphone setups, each with a gate, high-pass, input and calibration, in one JSON file
 * keyed by setup index. Loading starts from the built-in profile and lays the usable values of the
 * file over it, so a missing or damaged file still gives a working profile. Saving reads the file
 * again and replaces one entry. Calibration also has a flat array form, which AtomicCalibration
 * uses to pass values between threads.
 */
#include "MicProfiles.h"

#include "SavedState.h"

#include "platform/PlatformFolders.h"

#include <limits>

namespace skerrow
{

// The flat order is f1 at 0 to 4, f2 at 5 to 9, low at 10 to 12 and high from 13. fromArray(), the
// ranges in sanitiseValue() and the first indices in micProfileFromJson() depend on it, so they
// must change together.
std::array<float, Calibration::numValues> Calibration::toArray() const noexcept
{
    std::array<float, numValues> a {};
    std::copy (f1.begin(), f1.end(), a.begin());
    std::copy (f2.begin(), f2.end(), a.begin() + 5);
    std::copy (low.begin(), low.end(), a.begin() + 10);
    std::copy (high.begin(), high.end(), a.begin() + 13);
    return a;
}

Calibration Calibration::fromArray (const std::array<float, numValues>& a) noexcept
{
    Calibration c;
    std::copy (a.begin(), a.begin() + 5, c.f1.begin());
    std::copy (a.begin() + 5, a.begin() + 10, c.f2.begin());
    std::copy (a.begin() + 10, a.begin() + 13, c.low.begin());
    std::copy (a.begin() + 13, a.end(), c.high.begin());
    return c;
}

float Calibration::sanitiseValue (int index, double value, float fallback) noexcept
{
    // NaN has to be caught before the limiting below, whose comparisons would not stop it.
    if (! std::isfinite (value) || index < 0 || index >= numValues)
        return fallback;

    // Indices below 10 are the f1 and f2 values, the others low and high: 7000 at index 2 becomes
    // 5000, and 1.4 at index 12 becomes 1.
    if (index < 10)
        return (float) juce::jlimit (50.0, 5000.0, value);

    return (float) juce::jlimit (0.0, 1.0, value);
}

AtomicCalibration::AtomicCalibration() noexcept
{
    for (auto& v : values)
        v.store (0.0f);
}

void AtomicCalibration::store (const Calibration& c) noexcept
{
    auto a = c.toArray();

    // Each value is atomic but the set is not: a load() running at the same time can return some
    // old and some new values.
    for (size_t i = 0; i < a.size(); ++i)
        values[i].store (a[i]);
}

Calibration AtomicCalibration::load() const noexcept
{
    std::array<float, Calibration::numValues> a {};

    for (size_t i = 0; i < a.size(); ++i)
        a[i] = values[i].load();

    return Calibration::fromArray (a);
}

const juce::StringArray& micSetupNames()
{
    static const juce::StringArray names { "Generic", "M-Audio AIR series", "Focusrite Scarlett", "My Taste Test" };
    return names;
}

MicProfile builtInMicProfile (int setupIndex)
{
    MicProfile p;

    // Setups 1 and 2 share these values; any other index, even one out of range, keeps the
    // defaults of MicProfile.
    if (setupIndex == 1 || setupIndex == 2)
    {
        p.gate = -50.0f;
        p.hp = 90.0f;
        p.input = 1;
    }

    return p;
}

juce::File appDataFolder()
{
    auto base = platform::userApplicationDataFolder();

    // Without a base folder there is nowhere sane to keep profiles: never fall
    // back to a path relative to the file-system root.
    if (base == juce::File())
        return {};

    auto folder = base.getChildFile ("MORVEL").getChildFile ("Skerrow MIDI");
    folder.createDirectory();
    return folder;
}

juce::File micProfilesFile()
{
    auto folder = appDataFolder();

    if (folder == juce::File())
        return {};

    return folder.getChildFile ("mic-profiles.json");
}

// The caller fills "out" beforehand, since its values serve as fallbacks. A short array leaves the
// tail as it was, surplus elements are ignored, and a value that is no array changes nothing.
void readFloatArray (const juce::var& value, float* out, int count)
{
    // The float range is passed as the limit because converting a larger double to float is
    // undefined.
    constexpr double largest = (double) std::numeric_limits<float>::max();

    if (auto* array = value.getArray())
    {
        const int n = juce::jmin (array->size(), count);

        for (int i = 0; i < n; ++i)
            out[i] = (float) jsonNumberOr (array->getReference (i), -largest, largest, (double) out[i]);
    }
}

juce::var makeFloatArray (const float* values, int count)
{
    juce::Array<juce::var> array;

    for (int i = 0; i < count; ++i)
        array.add ((double) values[i]);

    return array;
}

namespace
{
    juce::var parseProfileFile()
    {
        auto file = micProfilesFile();

        // The empty var returned here has no properties, so loading falls back to the built-in
        // profile and saving begins a new object.
        if (file == juce::File() || ! file.existsAsFile())
            return {};

        return parseJsonWithinDepth (loadUtf8File (file));
    }

    // Only finite numbers are taken, limited to their sane range; anything else
    // (text, null, infinity) leaves the built-in value.
    void readCalibrationArray (const juce::var& value, float* field, int count, int firstIndex)
    {
        if (auto* array = value.getArray())
        {
            const int n = juce::jmin (array->size(), count);

            for (int i = 0; i < n; ++i)
            {
                // firstIndex turns a position in one field into the flat index that selects the
                // range: element 2 of "low" is 10 + 2 = 12, limited to 0..1.
                const auto& element = array->getReference (i);

                if (isJsonNumber (element))
                    field[i] = Calibration::sanitiseValue (firstIndex + i, (double) element, field[i]);
            }
        }
    }
}

MicProfile loadMicProfile (int setupIndex)
{
    return micProfileFromJson (parseProfileFile(), setupIndex);
}

MicProfile micProfileFromJson (const juce::var& root, int setupIndex)
{
    // Starting from the built-in values lets an entry hold just some of the keys.
    auto profile = builtInMicProfile (setupIndex);

    // The entry's key is the index as text, such as "2", matching what saveMicProfile() writes.
    if (auto* obj = root.getProperty (juce::String (setupIndex), {}).getDynamicObject())
    {
        // The ranges of the "gate", "hp" and "input" parameters; a key that is
        // absent or unusable keeps the setup's built-in value, since a gate of
        // 0 dB would silence every note.
        profile.gate = (float) jsonNumberOr (obj->getProperty ("gate"), -75.0, -20.0, profile.gate);
        profile.hp = (float) jsonNumberOr (obj->getProperty ("hp"), 20.0, 300.0, profile.hp);
        profile.input = (int32_t) jsonNumberOr (obj->getProperty ("input"), 0.0, 2.0, profile.input);
        // These two do not fall back to the built-in profile: an absent key reads as false and as
        // an empty text.
        profile.calibrated = (bool) obj->getProperty ("calibrated");
        profile.when = obj->getProperty ("when").toString();

        auto& c = profile.calibration;
        readCalibrationArray (obj->getProperty ("f1"), c.f1.data(), 5, 0);
        readCalibrationArray (obj->getProperty ("f2"), c.f2.data(), 5, 5);
        readCalibrationArray (obj->getProperty ("low"), c.low.data(), 3, 10);
        readCalibrationArray (obj->getProperty ("high"), c.high.data(), 3, 13);
    }

    return profile;
}

juce::var micProfileToJson (const MicProfile& profile)
{
    // The object is reference-counted and gets its first owner in the var returned at the end, so
    // an early return in between would leak it.
    auto* entry = new juce::DynamicObject();
    entry->setProperty ("gate", (double) profile.gate);
    entry->setProperty ("hp", (double) profile.hp);
    entry->setProperty ("input", (int) profile.input);
    entry->setProperty ("f1", makeFloatArray (profile.calibration.f1.data(), 5));
    entry->setProperty ("f2", makeFloatArray (profile.calibration.f2.data(), 5));
    entry->setProperty ("low", makeFloatArray (profile.calibration.low.data(), 3));
    entry->setProperty ("high", makeFloatArray (profile.calibration.high.data(), 3));
    entry->setProperty ("calibrated", profile.calibrated);
    entry->setProperty ("when", profile.when);
    return juce::var (entry);
}

bool saveMicProfile (const MicProfile& profile, int setupIndex)
{
    auto file = micProfilesFile();

    // A folder in the file's place is never replaced: not every file system refuses
    // to swap a file in over a folder, and the folder's contents would be lost.
    if (file == juce::File() || file.isDirectory())
        return false;

    // The file is read afresh so that the entries of other setups survive the rewrite. Two savers
    // at once are not coordinated: the later write wins.
    auto root = parseProfileFile();

    // isObject() is also true of an array, which holds no DynamicObject.
    if (root.getDynamicObject() == nullptr)
        root = juce::var (new juce::DynamicObject());

    // The var refers to a shared object, so setting the property here changes root itself. An
    // existing entry for this setup is replaced whole, including keys that micProfileToJson() does
    // not write.
    root.getDynamicObject()->setProperty (juce::String (setupIndex), micProfileToJson (profile));
    // JUCE writes to a temporary file and then swaps it in, so a failed write leaves the old
    // profiles in place and gives false. The flags select UTF-8 without a byte order mark.
    return file.replaceWithText (juce::JSON::toString (root), false, false, "\r\n");
}

} // namespace skerrow
