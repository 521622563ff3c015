#pragma once

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "platform/QuitSignals.h"
#include "platform/SingleInstance.h"

#include <memory>

namespace skerrow
{

/** The standalone program: JUCE's standalone plug-in window around one Processor, with
    one running copy per user (per user and settings folder on Linux), a settings file,
    automatic enabling of newly seen MIDI inputs, and the plug-in state saved whenever
    the program is asked to quit.
*/
class StandaloneApp  : public juce::JUCEApplication,
                       public juce::Timer
{
public:
    StandaloneApp();
    ~StandaloneApp() override;

    //==============================================================================
    const juce::String getApplicationName() override       { return "Skerrow MIDI"; }
    const juce::String getApplicationVersion() override    { return "0.1.0"; }
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    void timerCallback() override;

    /** Enables the MIDI inputs seen for the first time in this run, unless they are
        loop-back, host or system ports, drops inputs that have gone away, and
        enables again those that were on when they went.
    */
    void scanMidiInputs();

private:
    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    juce::StringArray seenMidiInputs, enabledWhenVanished;

   #if JUCE_LINUX
    std::unique_ptr<platform::SingleInstance> singleInstance;
    std::unique_ptr<platform::QuitSignals> quitSignals;
   #endif

    JUCE_DECLARE_NON_COPYABLE (StandaloneApp)
};

} // namespace skerrow
