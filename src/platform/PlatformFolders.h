#pragma once

#include <juce_core/juce_core.h>

namespace skerrow::platform
{

/** The user's application data folder (CSIDL_APPDATA on Windows; $XDG_CONFIG_HOME,
    else ~/.config, elsewhere, created when missing). Returns an invalid File when the
    folder cannot be determined or made.
*/
juce::File userApplicationDataFolder();

/** The user's music folder, or an invalid File. On Windows My Music; elsewhere the
    music folder that user-dirs.dirs names, else ~/Music, created when missing (a fresh
    account has none, and the takes and WAV exports go there).
*/
juce::File userMusicFolder();

/** The user's documents folder (My Documents; the XDG documents folder, else
    ~/Documents, elsewhere), or an invalid File. Never created.
*/
juce::File userDocumentsFolder();

/** The folder name to give juce::PropertiesFile::Options for the application's settings
    file, so that the file lands in userApplicationDataFolder() under the application's
    name. JUCE's own default elsewhere puts it in a hidden folder in the home folder.
*/
juce::String applicationSettingsFolderName (const juce::String& applicationName);

/** Points every folder above at children of a root ("config", "Music", "Documents"),
    so that tests never touch the real home folder. An invalid File restores the real
    folders; a root that is a plain file makes every folder unavailable.
*/
void setTestFolderRoot (const juce::File& root);

/** True when the desktop animates client areas (SPI_GETCLIENTAREAANIMATION on
    Windows). Other desktops read as on unless a test overrides it.
*/
bool isClientAreaAnimationEnabled();

/** Test override of isClientAreaAnimationEnabled: 1 on, 0 off, -1 the real setting. */
void setClientAreaAnimationOverride (int state);

} // namespace skerrow::platform
