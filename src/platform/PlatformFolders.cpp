#include "PlatformFolders.h"

#include <atomic>

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
 #include <shlobj.h>
#endif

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

   #if JUCE_WINDOWS
    // The shell's own folder, not created when missing; an invalid File when the call fails.
    juce::File shellFolder (int csidl)
    {
        WCHAR path[MAX_PATH + 1] = {};

        if (! SHGetSpecialFolderPathW (nullptr, path, csidl, FALSE))
            return {};

        return juce::File (juce::String (path));
    }

    juce::File systemApplicationDataFolder()  { return shellFolder (CSIDL_APPDATA); }
    juce::File systemMusicFolder()            { return shellFolder (CSIDL_MYMUSIC); }
    juce::File systemDocumentsFolder()        { return shellFolder (CSIDL_PERSONAL); }
   #else
    juce::File existingOrInvalid (const juce::File& f)
    {
        // JUCE falls back to the home folder or "~" text when a location is unknown;
        // treat anything that is not an absolute existing directory as unavailable.
        if (f == juce::File() || ! f.isDirectory())
            return {};

        return f;
    }

    juce::File systemApplicationDataFolder()
    {
        // ~/.config may not exist yet on a fresh account; it is ours to create.
        auto dir = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);

        if (dir != juce::File() && ! dir.isDirectory() && dir.getParentDirectory().isDirectory())
            dir.createDirectory();

        return existingOrInvalid (dir);
    }

    juce::File systemMusicFolder()
    {
        return existingOrInvalid (juce::File::getSpecialLocation (juce::File::userMusicDirectory));
    }

    juce::File systemDocumentsFolder()
    {
        return existingOrInvalid (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
    }
   #endif
}

juce::File userApplicationDataFolder()
{
    bool overridden = false;
    auto f = fromTestRoot ("config", overridden);
    return overridden ? f : systemApplicationDataFolder();
}

juce::File userMusicFolder()
{
    bool overridden = false;
    auto f = fromTestRoot ("Music", overridden);
    return overridden ? f : systemMusicFolder();
}

juce::File userDocumentsFolder()
{
    bool overridden = false;
    auto f = fromTestRoot ("Documents", overridden);
    return overridden ? f : systemDocumentsFolder();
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
    if (const auto o = animationOverride.load(); o >= 0)
        return o != 0;

   #if JUCE_WINDOWS
    // A failed query counts as on.
    BOOL enabled = TRUE;

    if (! SystemParametersInfoW (SPI_GETCLIENTAREAANIMATION, 0, &enabled, 0))
        return true;

    return enabled != FALSE;
   #else
    return true;
   #endif
}

void setClientAreaAnimationOverride (int state)
{
    animationOverride = state;
}

} // namespace skerrow::platform
