/*
 * Opens the native save dialog for WAV files and works out the path it starts from and the path
 * finally written.
 */
#include "WavSaveDialog.h"

#include "platform/PlatformFolders.h"

namespace skerrow::ui
{

void launchWavChooser (std::unique_ptr<juce::FileChooser>& holder, const juce::String& title,
                       const juce::File& startFile, std::function<void (const juce::File&)> done)
{
    holder = std::make_unique<juce::FileChooser> (title, startFile, "*.wav", true);
    // The call returns before the user has chosen, so the callback owns done, and holder must keep
    // the chooser alive until then.
    holder->launchAsync (juce::FileBrowserComponent::saveMode
                             | juce::FileBrowserComponent::canSelectFiles
                             | juce::FileBrowserComponent::warnAboutOverwriting,
                         [done = std::move (done)] (const juce::FileChooser& chooser)
                         {
                             done (chooser.getResult());
                         });
}

juce::File wavStartFile (const juce::String& name)
{
    // Characters that are not allowed in file names are dropped, so "Take: 1" becomes "Take
    // 1.wav".
    const auto fileName = juce::File::createLegalFileName (name + ".wav");
    const auto music = platform::userMusicFolder();

    if (music == juce::File())
        return juce::File::getCurrentWorkingDirectory().getChildFile (fileName);

    return music.getChildFile (fileName);
}

juce::File wavTargetFor (const juce::File& chosen)
{
    if (chosen == juce::File() || chosen.hasFileExtension ("wav"))
        return chosen;

    // An existing extension is replaced, not extended: "take.aif" becomes "take.wav", or "take
    // (2).wav" if that is taken.
    const auto target = chosen.withFileExtension ("wav");
    return target.exists() ? target.getNonexistentSibling() : target;
}

} // namespace skerrow::ui
