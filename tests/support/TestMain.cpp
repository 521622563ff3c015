#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/PlatformFolders.h"

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Every test sees its own empty home so nothing touches the user's real folders.
    juce::TemporaryFile home;
    home.getFile().createDirectory();
    skerrow::platform::setTestFolderRoot (home.getFile());

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
        juce::DeletedAtShutdown::deleteAll();
    }

    home.getFile().deleteRecursively();
    return result;
}
