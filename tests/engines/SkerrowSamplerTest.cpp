#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "engines/SkerrowSampler.h"
#include "support/AllocationCounter.h"

namespace skerrow
{
namespace
{

constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr float centre = 0.99702f;     // cos (pi / 4) x 1.41

using Buffer = std::shared_ptr<juce::AudioBuffer<float>>;

Buffer makeBuffer (int channels, int frames, const std::function<float (int, int)>& value)
{
    auto b = std::make_shared<juce::AudioBuffer<float>> (channels, frames);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            b->setSample (c, i, value (c, i));

    return b;
}

Buffer constant (float v, int frames = 48000)
{
    return makeBuffer (1, frames, [v] (int, int) { return v; });
}

Buffer sine (double cyclesPerFrame, int frames = 48000)
{
    return makeBuffer (1, frames, [cyclesPerFrame] (int, int i)
    {
        return (float) std::sin (juce::MathConstants<double>::twoPi * cyclesPerFrame * i);
    });
}

LoadedZone entry (Buffer buffer, int mode = zoneSustain, double fileRate = rate)
{
    LoadedZone e;
    e.zone.mode = mode;
    e.zone.file = "/samples/test.wav";
    e.buffer = std::move (buffer);
    e.fileSampleRate = fileRate;
    limitZoneToFile (e.zone, e.buffer->getNumSamples());
    return e;
}

struct TimedMessage
{
    int position;
    juce::MidiMessage message;
};

juce::MidiMessage on (int note, float velocity = 1.0f)   { return juce::MidiMessage::noteOn (1, note, velocity); }
juce::MidiMessage off (int note, float velocity = 0.0f)  { return juce::MidiMessage::noteOff (1, note, velocity); }

/** A prepared sampler with a flat envelope and the filter wide open. */
struct SamplerRig
{
    explicit SamplerRig (double sampleRate = rate)
    {
        sampler.prepare (sampleRate, blockSize);
        auto& s = sampler.settings;
        s.envelope = { 0.0f, 0.0f, 1.0f, 0.01f };
        s.cutoff = 24000.0f;
    }

    void install (std::vector<LoadedZone> zones)
    {
        auto map = std::make_unique<SampleMap>();
        map->zones = std::move (zones);
        sampler.installSampleMap (std::move (map));
    }

    /** Renders numSamples in blocks, the messages at their absolute sample positions. */
    juce::AudioBuffer<float> render (int numSamples, const std::vector<TimedMessage>& messages = {})
    {
        juce::AudioBuffer<float> out (2, numSamples);
        out.clear();
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;

        for (int pos = 0; pos < numSamples; pos += blockSize)
        {
            const int len = juce::jmin (blockSize, numSamples - pos);
            midi.clear();

            for (const auto& m : messages)
                if (m.position >= pos && m.position < pos + len)
                    midi.addEvent (m.message, m.position - pos);

            block.clear();
            sampler.renderBlock (block, midi, len);

            for (int c = 0; c < 2; ++c)
                out.copyFrom (c, pos, block, c, 0, len);
        }

        return out;
    }

    int activeVoices() const
    {
        int n = 0;

        for (int i = 0; i < sampler.getNumVoices(); ++i)
            n += sampler.getVoice (i)->isVoiceActive() ? 1 : 0;

        return n;
    }

    const ZoneVoice* voiceFor (int note) const
    {
        for (int i = 0; i < SkerrowSampler::numVoices; ++i)
            if (sampler.getVoice (i)->getCurrentlyPlayingNote() == note)
                return &sampler.getZoneVoice (i);

        return nullptr;
    }

    SkerrowSampler sampler;
};

float rms (const juce::AudioBuffer<float>& b, int channel, int start, int length)
{
    return b.getRMSLevel (channel, start, length);
}

/** Crossings from negative to non-negative per sample over a range. */
double risingCrossingRate (const juce::AudioBuffer<float>& b, int start, int length)
{
    int first = -1, last = -1, count = 0;

    for (int i = start + 1; i < start + length; ++i)
    {
        if (b.getSample (0, i - 1) < 0.0f && b.getSample (0, i) >= 0.0f)
        {
            if (first < 0)
                first = i;
            last = i;
            ++count;
        }
    }

    return count > 1 ? (count - 1) / (double) (last - first) : 0.0;
}

//==============================================================================
TEST (SamplerVoice, PlaysAtTheNotesPitch)
{
    struct Case { int note; float tune; int root; double fileRate; int wheel; double wantIncrement; };

    const Case cases[] = {
        { 60, 0.0f, 60, rate, 8192, 1.0 },
        { 72, 0.0f, 60, rate, 8192, 2.0 },
        { 48, 0.0f, 60, rate, 8192, 0.5 },
        { 60, 100.0f, 60, rate, 8192, std::exp2 (1.0 / 12.0) },
        { 60, 0.0f, 60, 24000.0, 8192, 0.5 },
        { 60, 0.0f, 60, rate, 16383, std::exp2 (2.0 * 8191.0 / 8192.0 / 12.0) },
        { 60, 0.0f, 60, rate, 0, std::exp2 (-2.0 / 12.0) },
    };

    for (const auto& c : cases)
    {
        SamplerRig rig;
        auto e = entry (sine (480.0 / c.fileRate, 96000), zoneSustain, c.fileRate);
        e.zone.tune = c.tune;
        e.zone.root = c.root;
        rig.install ({ e });

        const auto out = rig.render (8192, { { 0, juce::MidiMessage::pitchWheel (1, c.wheel) }, { 0, on (c.note) } });

        const auto* voice = rig.voiceFor (c.note);
        ASSERT_NE (voice, nullptr) << c.note;
        EXPECT_NEAR (voice->getIncrement(), c.wantIncrement, 1e-9) << c.note << " " << c.tune << " " << c.wheel;

        // The signal agrees: 480 Hz at the file's own rate, times the increment.
        EXPECT_NEAR (risingCrossingRate (out, 1000, 7000) * rate, 480.0 * c.wantIncrement * rate / c.fileRate, 2.0)
            << c.note << " " << c.tune << " " << c.wheel;
    }
}

TEST (SamplerVoice, PanIsEqualPower)
{
    struct Case { float pan; float left, right; };

    for (const auto& c : { Case { 0.0f, centre, centre }, Case { -1.0f, 1.41f, 0.0f }, Case { 1.0f, 0.0f, 1.41f } })
    {
        SamplerRig rig;
        auto e = entry (constant (1.0f));
        e.zone.pan = c.pan;
        rig.install ({ e });

        const auto out = rig.render (2048, { { 0, on (60) } });
        EXPECT_NEAR (out.getSample (0, 1500), c.left, 1e-3) << c.pan;
        EXPECT_NEAR (out.getSample (1, 1500), c.right, 1e-3) << c.pan;
    }
}

TEST (SamplerVoice, VelocityAndZoneGainSetTheLevel)
{
    SamplerRig rig;
    auto e = entry (constant (1.0f));
    e.zone.gain = -6.0f;
    rig.install ({ e });

    const float velocity = 64.0f / 127.0f;
    const auto out = rig.render (2048, { { 0, on (60, velocity) } });
    const float want = (velocity * 0.8f + 0.2f) * juce::Decibels::decibelsToGain (-6.0f) * centre;
    EXPECT_NEAR (out.getSample (0, 1000), want, 1e-3);
}

TEST (SamplerVoice, OneShotIgnoresTheNoteOffAndSustainFadesOut)
{
    SamplerRig rig;
    rig.install ({ entry (constant (1.0f, 4000), zoneOneShot) });
    auto out = rig.render (6000, { { 0, on (60) }, { 100, off (60) } });

    EXPECT_NEAR (out.getSample (0, 3990), centre, 1e-3);     // still playing after the note-off
    EXPECT_EQ (out.getMagnitude (0, 4001, 1999), 0.0f);       // ends at the zone end
    EXPECT_EQ (rig.activeVoices(), 0);

    SamplerRig sustain;
    sustain.install ({ entry (constant (1.0f, 40000), zoneSustain) });
    out = sustain.render (6000, { { 0, on (60) }, { 1000, off (60) } });

    EXPECT_NEAR (out.getSample (0, 999), centre, 1e-3);
    EXPECT_NEAR (out.getSample (0, 1240), centre * 0.5f, 0.05f);  // half-way through 480 samples of release
    EXPECT_EQ (out.getMagnitude (0, 1600, 4400), 0.0f);
    EXPECT_EQ (sustain.activeVoices(), 0);
}

// The voice engine ends a held note right before it starts it again: the zones
// play exactly as for a repeated note-on (the old voice tails off, a new one
// starts at the new velocity), in every zone mode, also with the pedal down.
TEST (SamplerVoice, ANoteEndedAndStartedAgainAtOneSampleSoundsLikeARepeatedNoteOn)
{
    const juce::MidiMessage pedalDown = juce::MidiMessage::controllerEvent (1, 64, 127);

    for (int mode : { zoneSustain, zoneOneShot, zoneLoop })
    {
        for (bool pedal : { false, true })
        {
            SCOPED_TRACE ("mode " + std::to_string (mode) + (pedal ? ", pedal down" : ""));
            auto zone = entry (sine (0.01, 40000), mode);
            zone.zone.loopStart = 1000;
            zone.zone.loopEnd = 3000;

            SamplerRig repeated, ended;
            repeated.install ({ zone });
            ended.install ({ zone });
            std::vector<TimedMessage> start { { 0, on (60, 0.4f) } };

            if (pedal)
                start.push_back ({ 0, pedalDown });

            const auto a = repeated.render (1500, start);
            const auto b = ended.render (1500, start);
            const auto againA = repeated.render (8000, { { 700, on (60, 0.9f) } });
            const auto againB = ended.render (8000, { { 700, off (60) }, { 700, on (60, 0.9f) } });

            EXPECT_EQ (a.getMagnitude (0, 0, 1500), b.getMagnitude (0, 0, 1500));

            for (int i = 0; i < 8000; ++i)
                ASSERT_EQ (againA.getSample (0, i), againB.getSample (0, i)) << "sample " << i;

            ASSERT_NE (ended.voiceFor (60), nullptr);
            EXPECT_GT (againB.getMagnitude (0, 7000, 1000), a.getMagnitude (0, 500, 1000));
        }
    }
}

TEST (SamplerVoice, EnvelopeShapesTheLevel)
{
    SamplerRig rig;
    rig.sampler.settings.envelope = { 0.01f, 0.01f, 0.5f, 0.01f };   // 480 samples each
    rig.install ({ entry (constant (1.0f)) });

    const auto out = rig.render (4096, { { 0, on (60) } });
    EXPECT_NEAR (out.getSample (0, 240), centre * 0.5f, 0.02f);
    EXPECT_NEAR (out.getSample (0, 479), centre, 0.02f);
    EXPECT_NEAR (out.getSample (0, 720), centre * 0.75f, 0.02f);
    EXPECT_NEAR (out.getSample (0, 3000), centre * 0.5f, 1e-3);

    // A change reaches only notes started after it.
    rig.sampler.settings.envelope.sustain = 1.0f;
    const auto later = rig.render (1024);
    EXPECT_NEAR (later.getSample (0, 500), centre * 0.5f, 1e-3);
}

TEST (SamplerVoice, LoopModes)
{
    // A ramp shows where the voice reads.
    auto ramp = makeBuffer (1, 1000, [] (int, int i) { return (float) i / 1000.0f; });

    {   // Sustain: plays the range once.
        SamplerRig rig;
        rig.install ({ entry (ramp, zoneSustain) });
        const auto out = rig.render (3000, { { 0, on (60) } });
        EXPECT_EQ (out.getMagnitude (0, 1001, 1999), 0.0f);
    }

    {   // Loop with loop points 0: the whole range, so the output repeats every 1000 samples.
        SamplerRig rig;
        rig.install ({ entry (ramp, zoneLoop) });
        const auto out = rig.render (5000, { { 0, on (60) } });
        EXPECT_EQ (rig.activeVoices(), 1);
        EXPECT_NEAR (out.getSample (0, 3500), out.getSample (0, 1500), 1e-3);
        EXPECT_NEAR (out.getSample (0, 3500), 0.5f * centre, 0.01f);
    }

    {   // A loop inside the range repeats with its own length.
        SamplerRig rig;
        auto e = entry (ramp, zoneLoop);
        e.zone.loopStart = 200;
        e.zone.loopEnd = 400;
        rig.install ({ e });
        const auto out = rig.render (5000, { { 0, on (60) } });
        EXPECT_NEAR (out.getSample (0, 4250), 0.25f * centre, 0.01f);   // frame 200 + (4250 - 200) % 200 = 250
        EXPECT_NEAR (out.getSample (0, 4250), out.getSample (0, 4050), 1e-3);
    }

    {   // A loop of one frame does not loop.
        SamplerRig rig;
        auto e = entry (ramp, zoneLoop);
        e.zone.loopStart = 500;
        e.zone.loopEnd = 501;
        rig.install ({ e });
        const auto out = rig.render (3000, { { 0, on (60) } });
        EXPECT_EQ (out.getMagnitude (0, 1001, 1999), 0.0f);
        EXPECT_EQ (rig.activeVoices(), 0);
    }
}

TEST (SamplerVoice, ShortLoopsWrapAtHighPitch)
{
    // Two frames of loop at the end of the zone, played four frames per sample:
    // each step overshoots the loop end by more than the loop length.
    SamplerRig rig;
    auto e = entry (constant (1.0f, 1000), zoneLoop);
    e.zone.loopStart = 100;
    e.zone.loopEnd = 102;
    e.zone.end = 102;
    rig.install ({ e });

    const auto out = rig.render (4096, { { 0, on (84) } });
    EXPECT_EQ (rig.activeVoices(), 1);
    EXPECT_NEAR (out.getSample (0, 4000), centre, 1e-3);
}

TEST (SamplerVoice, CrossfadeLoopBlendsTheAudioBeforeTheLoopStart)
{
    // Frames before the loop start hold +0.5, the loop holds -0.5: over the last
    // 1000 frames of the loop the output moves from the loop's level to the earlier one.
    auto step = makeBuffer (1, 6000, [] (int, int i) { return i < 2000 ? 0.5f : -0.5f; });
    SamplerRig rig;
    auto e = entry (step, zoneCrossfadeLoop);
    e.zone.loopStart = 2000;
    e.zone.loopEnd = 4000;
    e.zone.crossfade = 1000;
    rig.install ({ e });

    const auto out = rig.render (4096, { { 0, on (60) } });
    EXPECT_NEAR (out.getSample (0, 2800), -0.5f * centre, 0.01f);
    EXPECT_NEAR (out.getSample (0, 3250), -0.25f * centre, 0.01f);
    EXPECT_NEAR (out.getSample (0, 3500), 0.0f, 0.01f);
    EXPECT_NEAR (out.getSample (0, 3990), 0.49f * centre, 0.01f);

    // On a continuous signal the crossfade removes the jump that a plain loop makes.
    auto jumpAtWrap = [] (int mode)
    {
        SamplerRig r;
        auto z = entry (sine (1.0 / 160.3, 8000), mode);
        z.zone.loopStart = 2000;
        z.zone.loopEnd = 4000;
        z.zone.crossfade = 1000;
        r.install ({ z });
        const auto o = r.render (4100, { { 0, on (60) } });
        return std::abs (o.getSample (0, 4000) - o.getSample (0, 3999));
    };

    const float plainJump = jumpAtWrap (zoneLoop);
    const float fadedJump = jumpAtWrap (zoneCrossfadeLoop);
    EXPECT_GT (plainJump, 0.3f);
    EXPECT_LT (fadedJump, 0.06f);   // one sample's step of the sine
}

TEST (SamplerVoice, CrossfadeLoopFromTheZoneStartStaysAtItsLevel)
{
    // A 1 s sine looped whole: there is no audio before the loop start to blend in,
    // so the map leaves no crossfade and every cycle keeps the tone's level.
    SamplerRig rig;
    auto e = entry (sine (440.3 / rate), zoneCrossfadeLoop);
    e.zone.crossfade = 9600;
    limitZoneToFile (e.zone, e.buffer->getNumSamples());
    rig.install ({ e });

    const auto out = rig.render (120000, { { 0, on (60) } });
    const float steady = centre / std::sqrt (2.0f);
    float quietest = 1.0f;

    for (int start = 480; start + 480 <= out.getNumSamples(); start += 240)
        quietest = juce::jmin (quietest, rms (out, 0, start, 480));

    EXPECT_GT (quietest, 0.7f * steady);
}

TEST (SamplerVoice, StereoSamplesKeepTheirSides)
{
    // A louder left than right: each side reaches its own output channel, whatever the filter does.
    for (const float cutoff : { 24000.0f, 200.0f })
    {
        SamplerRig rig;
        rig.sampler.settings.cutoff = cutoff;
        rig.install ({ entry (makeBuffer (2, 48000, [] (int c, int) { return c == 0 ? 0.5f : 0.1f; })) });

        const auto out = rig.render (8192, { { 0, on (60) } });
        EXPECT_NEAR (out.getSample (0, 8000), 0.5f * centre, 0.01f) << cutoff;
        EXPECT_NEAR (out.getSample (1, 8000), 0.1f * centre, 0.01f) << cutoff;
    }
}

TEST (SamplerVoice, CutoffIsHeldBelowTheOutputsLimit)
{
    // At a 32 kHz device the default 18 kHz cutoff lies above half the rate.
    for (const double deviceRate : { 32000.0, 22050.0, 8000.0 })
    {
        SamplerRig rig (deviceRate);
        rig.sampler.settings.cutoff = 18000.0f;
        rig.sampler.settings.resonance = 10.0f;
        juce::Random random (5);
        rig.install ({ entry (makeBuffer (1, 48000, [&random] (int, int) { return random.nextFloat() - 0.5f; })) });

        const auto out = rig.render (16384, { { 0, on (60) } });
        float peak = 0.0f;

        for (int i = 0; i < out.getNumSamples(); ++i)
        {
            ASSERT_TRUE (std::isfinite (out.getSample (0, i))) << deviceRate << " at " << i;
            peak = juce::jmax (peak, std::abs (out.getSample (0, i)));
        }

        EXPECT_LT (peak, 4.0f) << deviceRate;
        EXPECT_GT (peak, 0.05f) << deviceRate;
    }
}

TEST (SamplerVoice, FilterActsOnTheMidSignalOnly)
{
    auto render = [] (Buffer b)
    {
        SamplerRig rig;
        rig.sampler.settings.cutoff = 10.0f;        // limited to 30 Hz
        rig.sampler.settings.resonance = 0.0f;      // limited to 0.5
        rig.install ({ entry (b) });
        return rig.render (8192, { { 0, on (60) } });
    };

    const double tone = 8000.0 / rate;
    const auto mono = render (sine (tone));
    EXPECT_LT (rms (mono, 0, 4000, 4000), 0.01f);

    // Opposite channels: all side, none of it filtered.
    const auto wide = render (makeBuffer (2, 48000, [tone] (int c, int i)
    {
        return (c == 0 ? 1.0f : -1.0f) * (float) std::sin (juce::MathConstants<double>::twoPi * tone * i);
    }));
    EXPECT_NEAR (rms (wide, 0, 4000, 4000), centre / std::sqrt (2.0f), 0.01f);
    EXPECT_NEAR (rms (wide, 1, 4000, 4000), centre / std::sqrt (2.0f), 0.01f);

    // The same tone on both channels is all mid, so it is filtered.
    const auto same = render (makeBuffer (2, 48000, [tone] (int, int i)
    {
        return (float) std::sin (juce::MathConstants<double>::twoPi * tone * i);
    }));
    EXPECT_LT (rms (same, 0, 4000, 4000), 0.01f);
}

TEST (SamplerLfo, ShapesFillTheBufferTimesTheDepth)
{
    SkerrowSampler s;
    s.prepare (rate, blockSize);
    s.settings.lfoRate = 100.0f;        // 480 samples per cycle
    s.settings.lfoDepth = 0.5f;
    juce::AudioBuffer<float> out (2, blockSize);
    juce::MidiBuffer midi;

    struct Case { int shape; int index; float want; };

    const Case cases[] = {
        { 0, 0, 0.0f }, { 0, 120, 0.5f }, { 0, 360, -0.5f },
        { 1, 0, -0.5f }, { 1, 120, 0.0f }, { 1, 240, 0.5f },
        { 2, 10, 0.5f }, { 2, 250, -0.5f },
    };

    for (const auto& c : cases)
    {
        s.prepare (rate, blockSize);    // restarts the phase
        s.settings.lfoShape = c.shape;
        s.renderBlock (out, midi, blockSize);
        EXPECT_NEAR (s.getLfoBuffer()[(size_t) c.index], c.want, 1e-3) << c.shape << " " << c.index;
    }
}

TEST (SamplerLfo, RandomLevelsRepeatFromPrepareAndChangeEachCycle)
{
    auto levels = []
    {
        SkerrowSampler s;
        s.prepare (rate, blockSize);
        s.settings.lfoShape = 3;
        s.settings.lfoRate = 1000.0f;   // 48 samples per cycle
        s.settings.lfoDepth = 1.0f;
        juce::AudioBuffer<float> out (2, blockSize);
        juce::MidiBuffer midi;
        s.renderBlock (out, midi, blockSize);
        return s.getLfoBuffer();
    };

    const auto a = levels();
    EXPECT_EQ (a, levels());
    EXPECT_EQ (a[0], 0.0f);
    EXPECT_EQ (a[10], a[40]);       // held through a cycle
    EXPECT_NE (a[60], a[110]);      // a new level each cycle
}

TEST (SamplerLfo, TargetsMoveFilterPitchAmpAndPan)
{
    // Square at 100 Hz: +depth for 240 samples, then -depth.
    auto render = [] (int target, float depth, Buffer b, double* incrementAt100 = nullptr)
    {
        SamplerRig rig;
        rig.sampler.settings.lfoShape = 2;
        rig.sampler.settings.lfoRate = 100.0f;
        rig.sampler.settings.lfoTarget = target;
        rig.sampler.settings.lfoDepth = depth;
        rig.sampler.settings.cutoff = 300.0f;
        rig.install ({ entry (b) });
        auto out = rig.render (100, { { 0, on (60) } });

        if (incrementAt100 != nullptr)
            *incrementAt100 = rig.voiceFor (60)->getIncrement();

        return rig.render (blockSize * 8);
    };

    // Depth 0 is neutral for every target.
    const auto plain = render (0, 0.0f, sine (2000.0 / rate));

    for (int target = 1; target < 4; ++target)
    {
        const auto neutral = render (target, 0.0f, sine (2000.0 / rate));

        for (int i = 0; i < neutral.getNumSamples(); i += 97)
            ASSERT_EQ (neutral.getSample (0, i), plain.getSample (0, i)) << target << " " << i;
    }

    // Amp: factor 2 on the high half, 0 on the low half (index 500 is 600 samples
    // after the note: phase 0.25; index 260 is phase 0.75).
    const auto amp = render (2, 1.0f, constant (1.0f));
    EXPECT_NEAR (amp.getSample (0, 500), 2.0f * centre, 0.02f);
    EXPECT_NEAR (amp.getSample (0, 260), 0.0f, 1e-3);

    // Pan: +1 to the right on the high half, -1 to the left on the low half.
    const auto pan = render (3, 1.0f, constant (1.0f));
    EXPECT_NEAR (pan.getSample (1, 500), 1.41f, 0.01f);
    EXPECT_NEAR (pan.getSample (0, 500), 0.0f, 0.01f);
    EXPECT_NEAR (pan.getSample (0, 260), 1.41f, 0.01f);

    // Pitch: two semitones at full depth, here half depth on the high half.
    double increment = 0.0;
    render (1, 0.5f, constant (1.0f), &increment);
    EXPECT_NEAR (increment, std::exp2 (1.0 / 12.0), 1e-9);

    // Filter: three octaves up at full depth opens the 300 Hz low-pass for a 2 kHz tone.
    const auto filtered = render (0, 1.0f, sine (2000.0 / rate));
    EXPECT_GT (rms (filtered, 0, 460, 80), 4.0f * rms (filtered, 0, 200, 80));
}

TEST (SamplerZones, VelocityLayersAndFirstMatchWins)
{
    auto soft = entry (constant (0.5f));
    soft.zone.lowVel = 1;
    soft.zone.highVel = 63;
    auto loud = entry (constant (-0.5f));
    loud.zone.lowVel = 64;
    auto overlap = entry (constant (0.1f));     // covers all, but comes last
    auto high = entry (constant (0.25f));
    high.zone.lowKey = 72;
    high.zone.highKey = 72;

    SamplerRig rig;
    rig.install ({ high, soft, loud, overlap });

    EXPECT_GT (rig.render (1024, { { 0, on (60, 40.0f / 127.0f) } }).getSample (0, 500), 0.0f);
    EXPECT_GT (rig.render (1024, { { 0, off (60) }, { 10, on (61, 63.0f / 127.0f) } }).getSample (0, 800), 0.0f);
    EXPECT_LT (rig.render (1024, { { 0, off (61) }, { 10, on (62, 64.0f / 127.0f) } }).getSample (0, 800), 0.0f);

    const auto top = rig.render (2048, { { 0, off (62) }, { 1000, on (72, 1.0f) } });
    EXPECT_NEAR (top.getSample (0, 1800), 0.25f * centre, 1e-3);
}

TEST (SamplerZones, VelocityIsRoundedToTheNearestStepAtLayerEdges)
{
    auto soft = entry (constant (0.5f));
    soft.zone.highVel = 63;
    auto loud = entry (constant (-0.5f));
    loud.zone.lowVel = 64;

    // Velocity as a host sends it, 0..1 between the MIDI steps.
    struct Case { float steps; bool loudLayer; };

    for (const auto& c : { Case { 63.6f, true }, Case { 63.4f, false }, Case { 63.5f, true },
                           Case { 126.6f, true }, Case { 0.2f, false } })
    {
        SamplerRig rig;
        rig.install ({ soft, loud });
        rig.render (blockSize);     // adopts the map
        rig.sampler.noteOn (1, 60, c.steps / 127.0f);

        const float level = rig.render (1024).getSample (0, 500);
        EXPECT_EQ (level < 0.0f, c.loudLayer) << c.steps;
        EXPECT_NE (level, 0.0f) << c.steps;
    }
}

TEST (SamplerZones, NotesWithoutAZoneLeaveTheVoiceFree)
{
    auto e = entry (constant (1.0f));
    e.zone.lowKey = 40;
    e.zone.highKey = 50;
    LoadedZone unreadable;
    unreadable.zone.file = "/missing.wav";

    SamplerRig rig;
    rig.install ({ unreadable, e });
    const auto out = rig.render (1024, { { 0, on (60) }, { 0, on (61) } });
    EXPECT_EQ (out.getMagnitude (0, 1024), 0.0f);
    EXPECT_EQ (rig.activeVoices(), 0);
}

TEST (SamplerRelease, NoteOffStartsTheReleaseZone)
{
    auto body = entry (constant (0.5f));
    auto tail = entry (constant (-0.5f, 2000), zoneSustain);
    tail.zone.release = true;
    tail.zone.highVel = 40;     // covers the note-off's velocity 1 and the raised 38

    SamplerRig rig;
    rig.install ({ body, tail });
    auto out = rig.render (1024, { { 0, on (60) } });
    EXPECT_GT (out.getSample (0, 1000), 0.0f);

    // Velocity 0 is raised to 0.3 (velocity 38), inside the release zone.
    out = rig.render (4096, { { 0, off (60, 0.0f) } });
    EXPECT_NEAR (out.getSample (0, 1000), -0.5f * (0.3f * 0.8f + 0.2f) * centre, 1e-3);
    EXPECT_EQ (out.getMagnitude (0, 2600, 1496), 0.0f);   // ends at its zone end: no note-off of its own
    EXPECT_EQ (rig.activeVoices(), 0);
}

TEST (SamplerRelease, TheRaisedVelocityChoosesTheZone)
{
    // Covers the note-off velocity (1) but not the raised one (38): silence.
    auto tail = entry (constant (-0.5f));
    tail.zone.release = true;
    tail.zone.highVel = 10;

    SamplerRig rig;
    rig.install ({ entry (constant (0.5f)), tail });
    rig.render (512, { { 0, on (60) } });
    const auto out = rig.render (2048, { { 0, off (60, 0.0f) } });
    EXPECT_EQ (out.getMagnitude (0, 1000, 1000), 0.0f);
    EXPECT_EQ (rig.activeVoices(), 0);
}

TEST (SamplerRelease, OnlyANoteOffOfAHeldKeyFiresAndReleaseVoicesEnd)
{
    auto tail = entry (constant (-0.5f, 1000), zoneLoop);
    tail.zone.release = true;

    SamplerRig rig;
    rig.install ({ tail });

    // No key down: nothing.
    rig.render (2048, { { 0, off (60) }, { 5, off (61, 0.8f) } });
    EXPECT_EQ (rig.activeVoices(), 0);

    // One note, its note-off repeated: one release voice. A looping release zone
    // plays through once instead of looping forever without a note-off.
    rig.render (512, { { 0, on (60) } });
    const auto out = rig.render (4096, { { 0, off (60) }, { 10, off (60) }, { 20, off (60) } });
    EXPECT_LT (out.getSample (0, 500), 0.0f);
    EXPECT_NEAR (out.getSample (0, 500), -0.5f * (0.3f * 0.8f + 0.2f) * centre, 1e-3);
    EXPECT_EQ (out.getMagnitude (0, 1100, 2996), 0.0f);
    EXPECT_EQ (rig.activeVoices(), 0);

    // After all-notes-off the keys are up: no release either.
    rig.render (512, { { 0, on (62) }, { 10, juce::MidiMessage::allNotesOff (1) }, { 20, off (62) } });
    rig.render (2048);
    EXPECT_EQ (rig.activeVoices(), 0);
}

TEST (SamplerRelease, AllSoundOffEndsOneShotsToo)
{
    SamplerRig rig;
    rig.install ({ entry (constant (1.0f), zoneOneShot), });
    auto out = rig.render (2048, { { 0, on (60) }, { 10, on (61) } });
    EXPECT_EQ (rig.activeVoices(), 2);

    // All-notes-off lets a one-shot play on, all-sound-off cuts it.
    out = rig.render (2048, { { 0, juce::MidiMessage::allNotesOff (1) } });
    EXPECT_EQ (rig.activeVoices(), 2);
    out = rig.render (2048, { { 100, juce::MidiMessage::allSoundOff (1) } });
    EXPECT_EQ (rig.activeVoices(), 0);
    EXPECT_EQ (out.getMagnitude (0, 612, 1436), 0.0f);
}

//==============================================================================
TEST (SamplerRoad, AHeldNoteKeepsItsMapUntilItEnds)
{
    SamplerRig rig;
    rig.install ({ entry (constant (0.5f)) });
    rig.render (512, { { 0, on (60) } });
    const auto* first = rig.sampler.getCurrentMap();

    rig.install ({ entry (constant (-0.25f)) });
    auto out = rig.render (1024);                       // hands back the initial map, adopts the new one
    rig.sampler.freeRetiredMaps();
    EXPECT_NE (rig.sampler.getCurrentMap(), first);
    EXPECT_EQ (rig.sampler.getNumOwnedMaps(), 2u);      // the held note's map and the new one
    EXPECT_NEAR (out.getSample (0, 1000), 0.5f * centre, 1e-3);

    // A new note uses the new map; the held one stays on the old.
    out = rig.render (1024, { { 0, on (64) } });
    EXPECT_NEAR (out.getSample (0, 1000), 0.25f * centre, 1e-3);

    for (int i = 0; i < 4; ++i)
    {
        rig.render (512);
        rig.sampler.freeRetiredMaps();
    }
    EXPECT_EQ (rig.sampler.getNumOwnedMaps(), 2u);

    // Once the held note has ended, its map is handed back and freed.
    rig.render (2048, { { 0, off (60) } });
    rig.render (512);
    rig.sampler.freeRetiredMaps();
    EXPECT_EQ (rig.sampler.getNumOwnedMaps(), 1u);
    EXPECT_EQ (rig.activeVoices(), 1);
}

TEST (SamplerRoad, TwoInstallsBeforeABlockAdoptOnlyTheSecond)
{
    SamplerRig rig;
    rig.render (512);
    rig.install ({ entry (constant (0.5f)) });
    EXPECT_EQ (rig.sampler.getNumOwnedMaps(), 2u);
    rig.install ({ entry (constant (-0.5f)) });
    EXPECT_EQ (rig.sampler.getNumOwnedMaps(), 2u);     // the first, never taken, is freed at once

    const auto out = rig.render (1024, { { 0, on (60) } });
    EXPECT_NEAR (out.getSample (0, 1000), -0.5f * centre, 1e-3);
    EXPECT_NEAR (rig.sampler.getInstalledMap()->zones[0].buffer->getSample (0, 0), -0.5f, 0.0f);
}

TEST (SamplerRoad, RenderingAllocatesNothing)
{
    if (! test::allocationCountingAvailable())
        GTEST_SKIP() << "allocation counting is off in this build";

    SamplerRig rig;
    auto tail = entry (constant (0.3f), zoneOneShot);
    tail.zone.release = true;
    auto loop = entry (sine (0.01), zoneCrossfadeLoop);
    loop.zone.loopStart = 100;
    loop.zone.loopEnd = 30000;
    loop.zone.crossfade = 500;
    rig.install ({ loop, tail });
    rig.sampler.settings.lfoDepth = 0.5f;
    rig.sampler.settings.lfoTarget = 1;

    std::vector<TimedMessage> messages;

    for (int i = 0; i < 30; ++i)
    {
        messages.push_back ({ i * 200, on (40 + i) });
        messages.push_back ({ i * 200 + 3000, off (40 + i) });
    }

    messages.push_back ({ 9000, juce::MidiMessage::allSoundOff (1) });
    rig.render (512);   // adopts the map before counting

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    long allocations = 0;

    for (int pos = 0; pos < 12000; pos += blockSize)
    {
        midi.clear();

        for (const auto& m : messages)
            if (m.position >= pos && m.position < pos + blockSize)
                midi.addEvent (m.message, m.position - pos);

        block.clear();
        test::AllocationCounter::Scope counting;
        rig.sampler.renderBlock (block, midi, blockSize);
        allocations += counting.allocations();
    }

    EXPECT_EQ (allocations, 0);
}

} // namespace
} // namespace skerrow
