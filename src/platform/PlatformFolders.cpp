/*
 * Finds the user's settings, music and documents folders and the desktop's animation setting, each
 * with a process-wide override that is consulted first. The public folder functions ask
 * fromTestRoot and, when no test root is set, the system function that the preprocessor selected
 * for the platform. Outside Windows the answer is pieced together from environment variables, the
 * password database and user-dirs.dirs. An invalid juce::File means "no such folder" at every
 * stage, so callers have to check for it before building a path.
 */
#include "PlatformFolders.h"

#include <atomic>
#include <cstdlib>

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
 #include <shlobj.h>
#else
 #include <pwd.h>
 #include <unistd.h>
#endif

namespace skerrow::platform
{

namespace
{
    // Built on first use, so the lock is ready even for a call made during static initialisation.
    juce::CriticalSection& rootLock()
    {
        static juce::CriticalSection lock;
        return lock;
    }

    // Access only while holding rootLock(), since the File itself has no protection against a
    // concurrent change.
    juce::File& testRoot()
    {
        static juce::File root;
        return root;
    }

    // -1 means no override, 0 off, and anything above 0 on.
    std::atomic<int> animationOverride { -1 };

    // An invalid File has two meanings here, and overridden tells them apart: false means no test
    // root is set and the system is to be asked, true means the test root has no such folder.
    juce::File fromTestRoot (const char* child, bool& overridden)
    {
        const juce::ScopedLock sl (rootLock());
        overridden = testRoot() != juce::File();

        if (! overridden)
            return {};

        // A root that is a regular file cannot hold folders, so each lookup then reports a missing
        // folder without falling back to the system's.
        if (testRoot().existsAsFile())
            return {};

        // The child is neither created nor checked for existence.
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
        if (f == juce::File() || ! f.isDirectory())
            return {};

        return f;
    }

    // An absolute path from the environment; the XDG rules ignore relative ones.
    juce::File absoluteFromEnvironment (const char* name)
    {
        const auto* value = std::getenv (name);

        // An unset, empty or relative variable gives an invalid File, which sends callers to their
        // next source.
        if (value == nullptr || ! juce::File::isAbsolutePath (juce::String::fromUTF8 (value)))
            return {};

        return juce::File (juce::String::fromUTF8 (value));
    }

    juce::File homeFolder()
    {
        const auto fromEnvironment = absoluteFromEnvironment ("HOME");

        if (fromEnvironment != juce::File())
            return fromEnvironment;

        // Reached when HOME gives no absolute path. The entry lives in storage that a later
        // getpwuid call may overwrite, so the path is copied into a File at once.
        if (const auto* entry = ::getpwuid (::getuid()); entry != nullptr && entry->pw_dir != nullptr)
            if (juce::File::isAbsolutePath (juce::String::fromUTF8 (entry->pw_dir)))
                return juce::File (juce::String::fromUTF8 (entry->pw_dir));

        return {};
    }

    // $XDG_CONFIG_HOME, else ~/.config (JUCE looks for it in user-dirs.dirs instead).
    juce::File configHome()
    {
        const auto fromEnvironment = absoluteFromEnvironment ("XDG_CONFIG_HOME");

        if (fromEnvironment != juce::File())
            return fromEnvironment;

        const auto home = homeFolder();
        // Without this check an unknown home would turn into a path built on an empty one.
        return home == juce::File() ? juce::File() : home.getChildFile (".config");
    }

    /** The folder that user-dirs.dirs names for a key such as XDG_MUSIC_DIR, or an
        invalid File. The file is shell syntax: the last assignment wins, and a path is
        either "$HOME/..." or absolute.
    */
    juce::File userDirsFolder (const char* key)
    {
        const auto config = configHome();
        const auto home = homeFolder();

        if (config == juce::File())
            return {};

        juce::StringArray lines;
        // A missing file yields no lines, so the result stays invalid and the caller applies its
        // own default.
        config.getChildFile ("user-dirs.dirs").readLines (lines);
        juce::File result;

        for (auto& line : lines)
        {
            const auto trimmed = line.trim();

            // Including the "=" demands the exact key, and lines commented out with # fail the
            // test too.
            if (! trimmed.startsWith (juce::String (key) + "="))
                continue;

            auto path = trimmed.fromFirstOccurrenceOf ("=", false, false).trim().unquoted();

            // Only $HOME as a whole path component is expanded: with a home of /home/user,
            // "$HOME/Musik" becomes /home/user/Musik, as substring (5) drops just "$HOME".
            if (path == "$HOME" || path.startsWith ("$HOME/"))
            {
                if (home == juce::File())
                    continue;

                path = home.getFullPathName() + path.substring (5);
            }

            // A path that is still relative is ignored and leaves an earlier valid assignment in
            // force.
            if (juce::File::isAbsolutePath (path))
                result = juce::File (path);
        }

        return result;
    }

    // Our folders may be missing on a fresh account; they are ours to create, but only
    // inside a home folder that exists.
    juce::File createdWhenMissing (const juce::File& dir)
    {
        const auto home = homeFolder();

        if (dir != juce::File() && ! dir.isDirectory() && home.isDirectory())
            dir.createDirectory();

        // Checks the disk again, so a folder that could not be created comes back as an invalid
        // File.
        return existingOrInvalid (dir);
    }

    juce::File systemApplicationDataFolder()
    {
        return createdWhenMissing (configHome());
    }

    juce::File systemMusicFolder()
    {
        auto music = userDirsFolder ("XDG_MUSIC_DIR");

        // ~/Music stands in only when user-dirs.dirs gives no usable path; a folder named there
        // but missing is created instead.
        if (music == juce::File() && homeFolder() != juce::File())
            music = homeFolder().getChildFile ("Music");

        return createdWhenMissing (music);
    }

    // Unlike the other two, this folder is never created. A named folder that does not exist falls
    // back to ~/Documents, which must exist as well.
    juce::File systemDocumentsFolder()
    {
        const auto named = existingOrInvalid (userDirsFolder ("XDG_DOCUMENTS_DIR"));

        if (named != juce::File() || homeFolder() == juce::File())
            return named;

        return existingOrInvalid (homeFolder().getChildFile ("Documents"));
    }
   #endif
}

// The lock is already released when the system lookup runs, so slow disk access does not hold up
// other threads.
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

// Passing an invalid File removes the override. Folders already handed out are unaffected; the
// next lookup sees the change.
void setTestFolderRoot (const juce::File& root)
{
    const juce::ScopedLock sl (rootLock());
    testRoot() = root;
}

bool isClientAreaAnimationEnabled()
{
    // The override is read once into o, so a change from another thread cannot fall between the
    // test and the result.
    if (const auto o = animationOverride.load(); o >= 0)
        return o != 0;

   #if JUCE_WINDOWS
    // A failed query counts as on.
    BOOL enabled = TRUE;

    if (! SystemParametersInfoW (SPI_GETCLIENTAREAANIMATION, 0, &enabled, 0))
        return true;

    return enabled != FALSE;
   #else
    // No desktop setting is queried on these platforms; without an override, animation counts as
    // on.
    return true;
   #endif
}

// Any negative state hands the decision back to the system.
void setClientAreaAnimationOverride (int state)
{
    animationOverride = state;
}

} // namespace skerrow::platform
