#include "PlatformFolders.h"

#include <atomic>

namespace skerrow::platform
{

namespace
{
    juce::CriticalSection& rootLock()
    {
        static juce::CriticalSection lock;
        return lock;
    }

    juce::File& testRoot()
    {
        static juce::File root;
        return root;
    }

    std::atomic<int> animationOverride { -1 };

    juce::File fromTestRoot (const char* child, bool& overridden)
    {
        const juce::ScopedLock sl (rootLock());
        overridden = testRoot() != juce::File();

        if (! overridden)
            return {};

        if (testRoot().existsAsFile())
            return {};

        return testRoot().getChildFile (child);
    }

    juce::File existingOrInvalid (const juce::File& f)
    {
        // JUCE falls back to the home folder or "~" text when a location is unknown;
        // treat anything that is not an absolute existing directory as unavailable.
        if (f == juce::File() || ! f.isDirectory())
            return {};

        return f;
    }
}

juce::File userApplicationDataFolder()
{
    bool overridden = false;
    auto f = fromTestRoot ("config", overridden);

    if (overridden)
        return f;

    // ~/.config may not exist yet on a fresh account; it is ours to create.
    auto dir = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);

    if (dir != juce::File() && ! dir.isDirectory() && dir.getParentDirectory().isDirectory())
        dir.createDirectory();

    return existingOrInvalid (dir);
}

juce::File userMusicFolder()
{
    bool overridden = false;
    auto f = fromTestRoot ("Music", overridden);

    if (overridden)
        return f;

    return existingOrInvalid (juce::File::getSpecialLocation (juce::File::userMusicDirectory));
}

juce::File userDocumentsFolder()
{
    bool overridden = false;
    auto f = fromTestRoot ("Documents", overridden);

    if (overridden)
        return f;

    return existingOrInvalid (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
}

juce::String applicationSettingsFolderName (const juce::String& applicationName)
{
    const auto dataFolder = userApplicationDataFolder();

    // Without a data folder, leave JUCE's default in place rather than write to a relative path.
    if (dataFolder == juce::File())
        return {};

    return dataFolder.getChildFile (applicationName).getFullPathName();
}

void setTestFolderRoot (const juce::File& root)
{
    const juce::ScopedLock sl (rootLock());
    testRoot() = root;
}

bool isClientAreaAnimationEnabled()
{
    const auto o = animationOverride.load();
    return o < 0 ? true : o != 0;
}

void setClientAreaAnimationOverride (int state)
{
    animationOverride = state;
}

} // namespace skerrow::platform
