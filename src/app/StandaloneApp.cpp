/*
 * Starts, runs and ends the standalone program around one plug-in window. On Linux, initialise
 * claims the single instance first and gives up before creating a window if another copy holds it.
 * Otherwise it opens the window and starts a MIDI input scan that a timer repeats. A quit request
 * saves the plug-in state, clears modal dialogs and then stops the message loop, after which
 * shutdown writes the settings. Callbacks may arrive while there is no window, so they test
 * mainWindow for null.
 */
#include "StandaloneApp.h"

#include "platform/MidiInputScan.h"
#include "platform/PlatformFolders.h"

#include <cstdio>

namespace skerrow
{

namespace
{
    // Also names the settings file, so changing it would leave existing settings unread.
    constexpr const char* applicationName = "Skerrow MIDI";
    constexpr juce::uint32 windowBackground = 0xff1e1b22;
    constexpr int midiScanIntervalMs = 2000;
}

StandaloneApp::StandaloneApp()
{
    juce::PropertiesFile::Options options;
    options.applicationName          = applicationName;
    options.filenameSuffix           = ".settings";
    options.folderName               = platform::applicationSettingsFolderName (applicationName);
    options.osxLibrarySubFolder      = "Application Support";
    options.commonToAllUsers         = false;
    options.ignoreCaseOfKeyNames     = false;
    options.doNotSave                = false;
    // A change can wait three seconds before it is written, which is why shutdown saves
    // explicitly.
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat            = juce::PropertiesFile::storeAsXML;

    // Must come before any use of the settings: initialise asks appProperties for both the file's
    // folder and its contents.
    appProperties.setStorageParameters (options);
}

StandaloneApp::~StandaloneApp() = default;

bool StandaloneApp::moreThanOneInstanceAllowed()
{
   #if JUCE_LINUX
    // Where our own check runs, the framework's must let every start through to initialise.
    return platform::SingleInstance::replacesFrameworkCheck();
   #else
    // JUCE then refuses a second start itself and tells the running copy through
    // anotherInstanceStarted.
    return false;
   #endif
}

void StandaloneApp::initialise (const juce::String&)
{
   #if JUCE_LINUX
    // Copies with settings folders of their own share nothing and may run side by side.
    const auto settingsFolder = appProperties.getStorageParameters().getDefaultFile().getParentDirectory();
    singleInstance = std::make_unique<platform::SingleInstance> (applicationName, settingsFolder,
                                                                 [this] { anotherInstanceStarted ({}); });

    if (singleInstance->acquire() == platform::SingleInstance::Result::anotherInstanceRunning)
    {
        std::fprintf (stderr, "%s is already running; its window was brought to the front.\n", applicationName);
        quit();
        // quit() only asks the message loop to stop, so this return is what keeps the refused copy
        // from opening a window and MIDI inputs.
        return;
    }

    quitSignals = std::make_unique<platform::QuitSignals> ([this] { systemRequestedQuit(); });
   #endif

    auto* settings = appProperties.getUserSettings();
    // Read before the window exists, because its plug-in holder manages this same key.
    const bool firstRun = ! settings->containsKey ("shouldMuteInput");

    // The first false leaves the settings owned by appProperties, so they outlive the window. The
    // last one turns off the wrapper's own opening of MIDI devices, leaving that choice to
    // scanMidiInputs.
    mainWindow = std::make_unique<juce::StandaloneFilterWindow> (getApplicationName(),
                                                                 juce::Colour (windowBackground),
                                                                 settings,
                                                                 false,
                                                                 juce::String(),
                                                                 nullptr,
                                                                 juce::Array<juce::StandaloneFilterWindow::PluginInOuts>(),
                                                                 false);

    // The microphone is the instrument: on the very first start it is heard at once
    // instead of behind the wrapper's feedback-loop mute.
    if (firstRun)
        if (auto* holder = mainWindow->getPluginHolder())
            holder->getMuteInputValue().setValue (false);

    mainWindow->setVisible (true);

    // The first scan runs now, since the timer would fire only after two seconds.
    scanMidiInputs();
    startTimer (midiScanIntervalMs);
}

void StandaloneApp::shutdown()
{
    stopTimer();
    // Destroying the window closes the audio device and stores its state in the settings, so this
    // must precede the save.
    mainWindow = nullptr;
    appProperties.saveIfNeeded();

   #if JUCE_LINUX
    // Kept until the settings are written, so a late signal cannot cut the save short
    // and a new start cannot read a half-saved file.
    quitSignals = nullptr;
    singleInstance = nullptr;
   #endif
}

void StandaloneApp::anotherInstanceStarted (const juce::String&)
{
    if (mainWindow == nullptr)
        return;

    juce::Logger::writeToLog ("Skerrow MIDI: a second start was refused; bringing this window to the front");
    mainWindow->toFront (true);
}

void StandaloneApp::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        if (auto* holder = mainWindow->getPluginHolder())
            holder->savePluginState();

    // Cancelled dialogs close asynchronously, so quitting is tried again after 100 ms, until none
    // is left.
    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        juce::Timer::callAfterDelay (100, []
        {
            // The application is looked up afresh because it may be gone by the time the delay
            // ends.
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });

        return;
    }

    quit();
}

void StandaloneApp::timerCallback()
{
    scanMidiInputs();
}

void StandaloneApp::scanMidiInputs()
{
    if (mainWindow == nullptr)
        return;

    auto* holder = mainWindow->getPluginHolder();

    if (holder == nullptr)
        return;

    auto& deviceManager = holder->deviceManager;
    // Both lists are members because the plan depends on earlier scans. They start empty on each
    // run.
    const auto changes = platform::planMidiInputScan (juce::MidiInput::getAvailableDevices(),
                                                      [&deviceManager] (const juce::String& identifier)
                                                      {
                                                          return deviceManager.isMidiInputDeviceEnabled (identifier);
                                                      },
                                                      seenMidiInputs,
                                                      enabledWhenVanished);

    for (auto& change : changes)
        deviceManager.setMidiInputDeviceEnabled (change.identifier, change.enable);
}

} // namespace skerrow

// Stands outside the namespace because it defines the global function JUCE calls to create the
// application.
JUCE_CREATE_APPLICATION_DEFINE (skerrow::StandaloneApp)
