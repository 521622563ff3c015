#pragma once

#include "core/MicProfiles.h"

#include <array>
#include <cstdint>

namespace skerrow
{

/** The voice engine's settings, filled by the Processor from the parameters'
    raw values at the start of every block. The initial values are the engine's
    own, used until the first snapshot.
*/
struct VoiceSettings
{
    int32_t mode = 0;           // 0 Melody, 1 Beatbox
    int32_t bend = 1;           // 0 Glide, 1 Snap, 2 Notes
    float snap = 30.0f;         // cents
    float stick = 20.0f;        // cents
    float glide = 30.0f;        // ms
    float range = 2.0f;         // semitones
    float a4 = 432.0f;          // Hz
    float gate = -48.0f;        // dB
    float sens = 0.5f;          // 0..1
    float ghost = 35.0f;        // ms
    float hp = 90.0f;           // Hz
    int32_t root = 0;           // 0 C .. 11 B
    int32_t scale = 0;          // index into scaleTable
    int32_t octave = 0;         // -3..3
    int32_t channel = 0;        // 0-based MIDI channel, 0..14
    bool chordOn = false;
    int32_t chord = 4;
    int32_t voicing = 0;
    int32_t cust1 = 4, cust2 = 7, cust3 = 11;
    bool resOn = false;
    std::array<float, 5> res { 0.0f, 0.0f, 0.6f, 0.3f, 0.4f };
    bool vowelOn = false;
    int32_t ccX = 74, ccY = 71, ccEnv = 11, ccVowel = 20;   // -1 off
    bool response = false;      // false Steady, true Snappy
    std::array<float, 5> f1 = Calibration().f1;
    std::array<float, 5> f2 = Calibration().f2;
    std::array<float, 3> low = Calibration().low;
    std::array<float, 3> high = Calibration().high;
};

} // namespace skerrow
