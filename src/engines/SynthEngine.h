#pragma once

#include "core/MidiEvent.h"

namespace skerrow
{

/** The built-in polyphonic synth. (Placeholder: renders silence.) */
class SynthEngine
{
public:
    void prepare (double sampleRate) noexcept   { rate = sampleRate; }
    void reset() noexcept {}
    void render (const MidiEventQueue&, float*, int) noexcept {}

    int soundIndex = 1;
    float a4 = 432.0f;
    float bendRange = 2.0f;

private:
    double rate = 48000.0;
};

} // namespace skerrow
