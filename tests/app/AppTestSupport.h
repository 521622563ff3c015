#pragma once

// What the program's end-to-end tests share on every platform: the settings file
// as the program writes it, and the saved state's gate as a probe of what it kept.

#include <gtest/gtest.h>

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include "core/Processor.h"

#include <cstdio>
#include <memory>
#include <optional>

namespace skerrow::apptest
{

inline std::unique_ptr<juce::PropertiesFile> openSettings (const juce::File& file)
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = -1;
    return std::make_unique<juce::PropertiesFile> (file, options);
}

inline void setGate (skerrow::Processor& p, float decibels)
{
    auto* gate = p.parameters.getParameter ("gate");
    ASSERT_NE (gate, nullptr);
    gate->setValueNotifyingHost (gate->convertTo0to1 (decibels));
}

/** The gate a fresh Processor shows after loading a saved "filterState", or nothing
    when the text does not decode.
*/
inline std::optional<float> gateAfterLoading (const juce::String& filterState, float gateBefore)
{
    juce::MemoryBlock data;

    if (! data.fromBase64Encoding (filterState) || data.getSize() == 0)
        return {};

    skerrow::Processor probe;
    setGate (probe, gateBefore);
    probe.setStateInformation (data.getData(), (int) data.getSize());
    return probe.rawValue ("gate");
}

/** A saved "filterState" whose gate is the given level. */
inline juce::String filterStateWithGate (float decibels)
{
    skerrow::Processor source;
    setGate (source, decibels);
    juce::MemoryBlock data;
    source.getStateInformation (data);
    return data.toBase64Encoding();
}

/** The tests' main: takes the program's path from the command line into appPath,
    then runs every test with JUCE initialised.
*/
inline int runTests (int argc, char** argv, juce::String& appPath)
{
    ::testing::InitGoogleTest (&argc, argv);

    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s <path of the standalone program>\n", argv[0]);
        return 2;
    }

    appPath = juce::File (juce::String (argv[1])).getFullPathName();

    juce::ScopedJuceInitialiser_GUI juce;
    const int result = RUN_ALL_TESTS();
    juce::DeletedAtShutdown::deleteAll();
    return result;
}

} // namespace skerrow::apptest
