#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace skerrow::ui
{

/** Asks where to save a WAV file and later calls done with the chosen file, or with
    an empty File when the dialog was cancelled. The pages launch the native chooser
    through it; tests put a stand-in in its place.
*/
using WavSaveDialog = std::function<void (const juce::String& title, const juce::File& startFile,
                                          std::function<void (const juce::File&)> done)>;

/** Launches the native WAV save chooser asynchronously (save mode, files, overwrite
    warning, "*.wav"); the chooser is kept in holder until the next one replaces it.
*/
void launchWavChooser (std::unique_ptr<juce::FileChooser>& holder, const juce::String& title,
                       const juce::File& startFile, std::function<void (const juce::File&)> done);

/** The file a save dialog starts from: name + ".wav" in the user's music folder, or
    the bare name when that folder is unknown.
*/
juce::File wavStartFile (const juce::String& name);

/** The file a chosen name is written to. A name ending in ".wav" is taken as it is:
    the dialog asked about replacing it. Otherwise ".wav" is added, and when a file of
    that name already exists (which the dialog never asked about) a new name beside
    it is used instead, so nothing is replaced unasked.
*/
juce::File wavTargetFor (const juce::File& chosen);

} // namespace skerrow::ui
