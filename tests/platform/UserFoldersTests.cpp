/*
 * Checks how the platform functions find the user's music, documents and application data folders
 * outside Windows. Each test builds a temporary home, optionally writes a user-dirs.dirs file or
 * changes the environment, then compares the returned folder and what exists on disk afterwards.
 * The music folder is made when missing, the documents folder is not, and an empty juce::File
 * means unavailable.
 */
#include <gtest/gtest.h>

#include "platform/PlatformFolders.h"
#include "support/ScopedUserHome.h"

#if ! JUCE_WINDOWS

namespace
{
namespace platform = skerrow::platform;
using skerrow::test::ScopedUserHome;

// One row of the table below: the configuration to set up and the folder that must come out of it.
struct MusicFolderCase
{
    const char* what;
    const char* userDirs;      // user-dirs.dirs in the config folder, or nullptr for none
    bool separateConfigHome;   // XDG_CONFIG_HOME outside the home folder
    const char* expected;      // relative to the home folder
};

TEST (UserFolders, AFreshHomeGetsItsMusicFolderMade)
{
    const MusicFolderCase cases[] = {
        { "no user-dirs", nullptr, false, "Music" },
        { "user-dirs without a music entry", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", false, "Music" },
        { "user-dirs naming a missing folder",
          "# written by the desktop\nXDG_MUSIC_DIR=\"$HOME/Media/Songs\"\n", false, "Media/Songs" },
        { "the last assignment wins",
          "XDG_MUSIC_DIR=\"$HOME/Old\"\nXDG_MUSIC_DIR=\"$HOME/Tunes\"\n", false, "Tunes" },
        { "a relative path is ignored", "XDG_MUSIC_DIR=\"Tunes\"\n", false, "Music" },
        { "user-dirs in XDG_CONFIG_HOME", "XDG_MUSIC_DIR=\"$HOME/Elsewhere\"\n", true, "Elsewhere" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Made anew for each case, so a folder made by an earlier row cannot satisfy a later one.
        ScopedUserHome user;
        auto config = user.home().getChildFile (".config");
        juce::TemporaryFile separate;

        if (c.separateConfigHome)
        {
            // From here on config is the folder in use, so both the user-dirs file and the
            // application data check below follow it.
            config = separate.getFile();
            user.setConfigHome (config);

            // The one in ~/.config is not read while XDG_CONFIG_HOME names another folder.
            ScopedUserHome::writeUserDirs (user.home().getChildFile (".config"), "XDG_MUSIC_DIR=\"$HOME/Wrong\"\n");
        }

        if (c.userDirs != nullptr)
            ScopedUserHome::writeUserDirs (config, c.userDirs);

        const auto expected = user.home().getChildFile (c.expected);
        // The folder must be missing beforehand, or finding it afterwards would not show that the
        // lookup made it.
        ASSERT_FALSE (expected.exists());

        // With Old assigned first and Tunes second, for example, this must be Tunes in the home
        // folder; with the relative "Tunes" it falls back to Music.
        EXPECT_EQ (platform::userMusicFolder(), expected);
        EXPECT_TRUE (expected.isDirectory());
        EXPECT_FALSE (user.home().getChildFile ("Wrong").exists());
        EXPECT_EQ (platform::userApplicationDataFolder(), config);
        EXPECT_TRUE (config.isDirectory());

        // TemporaryFile's own clean-up does not remove a folder that has contents. When the case
        // left this path unused there is nothing to delete.
        separate.getFile().deleteRecursively();
    }
}

TEST (UserFolders, AnExistingMusicFolderIsKept)
{
    ScopedUserHome user;
    const auto music = user.home().getChildFile ("Music");
    // Creating the file also creates its parent, so Music exists with contents before the lookup.
    ASSERT_TRUE (music.getChildFile ("song.mid").create());

    EXPECT_EQ (platform::userMusicFolder(), music);
    EXPECT_TRUE (music.getChildFile ("song.mid").existsAsFile());
}

TEST (UserFolders, WhatCannotBeMadeIsUnavailable)
{
    {
        // A plain file where the folder would be stays as it is.
        ScopedUserHome user;
        ASSERT_TRUE (user.home().getChildFile ("Music").replaceWithText ("a file"));
        EXPECT_EQ (platform::userMusicFolder(), juce::File());
        EXPECT_EQ (user.home().getChildFile ("Music").loadFileAsString(), "a file");
    }
    {
        // A home that does not exist is not made.
        ScopedUserHome user;
        // The parent of this path does exist, so making the folder would succeed if the lookup
        // tried; its absence at the end shows that it did not.
        const auto missing = user.home().getChildFile ("gone");
        ::setenv ("HOME", missing.getFullPathName().toRawUTF8(), 1);

        EXPECT_EQ (platform::userMusicFolder(), juce::File());
        EXPECT_EQ (platform::userApplicationDataFolder(), juce::File());
        EXPECT_FALSE (missing.exists());
    }
}

TEST (UserFolders, TheDocumentsFolderIsNeverMade)
{
    ScopedUserHome user;
    // Unlike the music folder, a missing documents folder gives an empty File and leaves the disk
    // alone.
    EXPECT_EQ (platform::userDocumentsFolder(), juce::File());
    EXPECT_FALSE (user.home().getChildFile ("Documents").exists());

    const auto named = user.home().getChildFile ("Papers");
    // The test has to make this folder itself, since the lookup returns a documents folder only if
    // it is already there.
    ASSERT_TRUE (named.createDirectory());
    ScopedUserHome::writeUserDirs (user.home().getChildFile (".config"), "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    EXPECT_EQ (platform::userDocumentsFolder(), named);
}

} // namespace

#endif
