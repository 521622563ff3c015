#pragma once

#include <juce_core/juce_core.h>

#include "platform/PlatformFolders.h"

#if ! JUCE_WINDOWS

#include <cstdlib>
#include <optional>
#include <string>

namespace skerrow::test
{

/** A fresh account for the platform's own folder lookups: HOME points at a new empty
    folder, XDG_CONFIG_HOME is unset, and the tests' folder root is lifted so that the
    lookups read the environment. Everything is put back when it goes.
*/
class ScopedUserHome
{
public:
    ScopedUserHome()
        : savedHome (get ("HOME")), savedConfigHome (get ("XDG_CONFIG_HOME")),
          savedRoot (platform::userApplicationDataFolder().getParentDirectory())
    {
        home().createDirectory();
        ::setenv ("HOME", home().getFullPathName().toRawUTF8(), 1);
        ::unsetenv ("XDG_CONFIG_HOME");
        platform::setTestFolderRoot ({});
    }

    ~ScopedUserHome()
    {
        platform::setTestFolderRoot (savedRoot);
        put ("HOME", savedHome);
        put ("XDG_CONFIG_HOME", savedConfigHome);
        home().deleteRecursively();
    }

    juce::File home() const    { return folder.getFile(); }

    void setConfigHome (const juce::File& dir)
    {
        ::setenv ("XDG_CONFIG_HOME", dir.getFullPathName().toRawUTF8(), 1);
    }

    /** Writes user-dirs.dirs into a config folder, as the desktop's set-up does. */
    static void writeUserDirs (const juce::File& config, const juce::String& lines)
    {
        config.createDirectory();
        config.getChildFile ("user-dirs.dirs").replaceWithText (lines);
    }

private:
    static std::optional<std::string> get (const char* name)
    {
        if (const auto* v = std::getenv (name))
            return std::string (v);

        return {};
    }

    static void put (const char* name, const std::optional<std::string>& value)
    {
        if (value.has_value())
            ::setenv (name, value->c_str(), 1);
        else
            ::unsetenv (name);
    }

    std::optional<std::string> savedHome, savedConfigHome;
    juce::File savedRoot;
    juce::TemporaryFile folder;

    JUCE_DECLARE_NON_COPYABLE (ScopedUserHome)
};

} // namespace skerrow::test

#endif
