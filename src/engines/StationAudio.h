#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace skerrow
{

/** The touch plate's controls, written by the STATION page or CC 1. */
struct TouchPlateParams
{
    std::atomic<float> active { 0.0f };
    std::atomic<float> staticAmount { 0.0f };
    std::atomic<float> cutoff { 8000.0f };
    std::atomic<float> rate { 3.0f };
    std::atomic<float> feedback { 0.3f };
};

/** The station's audio: touch plate, preview player and three tape decks. (Placeholder.) */
class StationAudio
{
public:
    void prepare (double) {}
    void process (juce::AudioBuffer<float>&, int) noexcept {}

    TouchPlateParams plate;
};

} // namespace skerrow
