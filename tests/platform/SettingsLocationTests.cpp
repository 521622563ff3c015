/*
 * Checks that JUCE's settings file options, given the folder name from
 * applicationSettingsFolderName, lead to a file inside the user's data folder, and that the name
 * is empty when no such folder can be had.
 */
#include <gtest/gtest.h>

#include <juce_data_structures/juce_data_structures.h>

#include "platform/PlatformFolders.h"

namespace
{
namespace platform = skerrow::platform;

juce::PropertiesFile::Options settingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Skerrow MIDI";
    options.filenameSuffix  = ".settings";
    options.folderName      = platform::applicationSettingsFolderName ("Skerrow MIDI");
    return options;
}

TEST (SettingsLocation, TheFileLivesInTheDataFolderUnderTheApplicationName)
{
    const auto dataFolder = platform::userApplicationDataFolder();
    ASSERT_NE (dataFolder, juce::File());

    EXPECT_EQ (settingsOptions().getDefaultFile(),
               dataFolder.getChildFile ("Skerrow MIDI").getChildFile ("Skerrow MIDI.settings"));
}

TEST (SettingsLocation, WithoutADataFolderJucesDefaultStays)
{
    // Has to be read before the root is replaced below, because it is what the last line restores
    // for the tests that follow.
    const auto root = platform::userApplicationDataFolder().getParentDirectory();

    juce::TemporaryFile plainFile;
    ASSERT_TRUE (plainFile.getFile().replaceWithText ("not a folder"));
    // A plain file cannot hold folders, so no data folder can be made under this root.
    platform::setTestFolderRoot (plainFile.getFile());

    EXPECT_TRUE (platform::applicationSettingsFolderName ("Skerrow MIDI").isEmpty());

    platform::setTestFolderRoot (root);
}

} // namespace
