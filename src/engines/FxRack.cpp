#include "FxRack.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace skerrow
{

namespace
{
    /** 10^(dB / 20), and exactly 0 at -100 dB or below. */
    float gainFactor (float decibels) noexcept
    {
        // Multiplying by 0.05 is dividing by 20: 0 dB gives 1 and -20 dB gives 0.1.
        return decibels <= -100.0f ? 0.0f : std::pow (10.0f, decibels * 0.05f);
    }

    /** The value of an entry as the C library's atol reads it (leading white space,
        an optional sign, then digits; 0 without digits), with the magnitude held
        at 1000 so that no length of digits can overflow.
    */
    int leadingInteger (const juce::String& token) noexcept
    {
        auto p = token.getCharPointer();

        while (p.isWhitespace())
            ++p;

        bool negative = false;

        if (*p == '+' || *p == '-')
        {
            negative = *p == '-';
            ++p;
        }

        int value = 0;

        // The limit is applied after each digit, so the product stays far inside an int: "99999"
        // runs 9, 99, 999, 1000, 1000. Reading stops at the first other character, so "12abc" is
        // 12.
        for (; *p >= '0' && *p <= '9'; ++p)
            value = juce::jmin (1000, value * 10 + (int) (*p - '0'));

        return negative ? -value : value;
    }
}

//==============================================================================
// The tail's partitions are computed whole in the block that completes one, so
// their size bounds the heaviest block: 512 keeps a 32-sample block well inside
// its budget while the head stays cheap.
const int FxRack::convolutionHeadSize = 512;

FxRack::FxRack()
    : convolution (juce::dsp::Convolution::NonUniform { convolutionHeadSize })
{
    gain.setRampDurationSeconds (0.02);
}

FxRack::~FxRack() = default;

// Builds the response used when the user has chosen none: 1.8 seconds of noise, 86400 samples at
// 48000 Hz, under a falling exponential. The exponent reaches -6.9 at the end, a factor of about
// 0.001 or -60 dB. The first 64 samples fade in from 0, so the response has no hard edge.
juce::AudioBuffer<float> FxRack::makeRoomImpulse (double rate)
{
    const int length = (int) (1.8 * rate);
    juce::AudioBuffer<float> room (2, juce::jmax (1, length));
    room.clear();
    // The fixed seed yields the same room at every prepare. Both channels draw from one running
    // sequence, so left and right get different noise.
    juce::Random random (369);

    for (int ch = 0; ch < 2; ++ch)
    {
        auto* samples = room.getWritePointer (ch);

        for (int j = 0; j < length; ++j)
        {
            const float r = random.nextFloat();
            samples[j] = std::exp (-6.9f * (float) j / (float) length) * (2.0f * r - 1.0f)
                         * juce::jmin ((float) j / 64.0f, 1.0f);
        }
    }

    return room;
}

void FxRack::prepare (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    maxBlock = juce::jmax (1, maximumBlockSize);
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) maxBlock, 2 };

    gain.setRampDurationSeconds (0.02);
    gain.prepare (spec);
    gainPrimed = false;

    for (auto* band : { &eqLow, &eqMid, &eqHigh })
    {
        // A flat biquad, so that the filters are made for the order every chunk writes.
        *band->state = juce::dsp::IIR::ArrayCoefficients<float>::makePeakFilter (sampleRate, 1000.0f, 0.8f, 1.0f);
        band->prepare (spec);
    }

    compressor.setAttack (8.0f);
    compressor.setRelease (120.0f);
    compressor.prepare (spec);
    chorus.prepare (spec);
    phaser.prepare (spec);
    delayLine.prepare (spec);
    delayLine.setMaximumDelayInSamples ((int) (2.1 * sampleRate));
    reverb.prepare (spec);

    if (dryBuffer.getNumChannels() != 2 || dryBuffer.getNumSamples() != maxBlock)
        dryBuffer.setSize (2, maxBlock);

    tape.prepare (sampleRate);

    // Audio is stopped: a request the audio thread never took is loaded here instead.
    impulseResponseSlots.fetch_and (~newRequest);

    // Loaded before the convolution's prepare, which builds the engine for the
    // last load at once, so the first block already runs it. A user's response
    // outlives device and block-size changes.
    if (userImpulseResponse != juce::File() && userImpulseResponse.existsAsFile())
        convolution.loadImpulseResponse (userImpulseResponse, juce::dsp::Convolution::Stereo::yes,
                                         juce::dsp::Convolution::Trim::yes, userImpulseResponseFrames,
                                         juce::dsp::Convolution::Normalise::yes);
    else
        convolution.loadImpulseResponse (makeRoomImpulse (sampleRate), sampleRate,
                                         juce::dsp::Convolution::Stereo::yes,
                                         juce::dsp::Convolution::Trim::no,
                                         juce::dsp::Convolution::Normalise::yes);

    convolution.prepare (spec);
    reset();
}

// Clears what the modules remember of past audio, such as filter states and echoes. The order, the
// loaded response and the parameters stay.
void FxRack::reset() noexcept
{
    eqLow.reset();
    eqMid.reset();
    eqHigh.reset();
    compressor.reset();
    chorus.reset();
    phaser.reset();
    delayLine.reset();
    reverb.reset();
    convolution.reset();
    tape.reset();
}

//==============================================================================
FxRack::Order FxRack::getOrder() const noexcept
{
    // Each place in the chain takes four bits, the first place the lowest. An order beginning 2,
    // 0, 1 makes a word whose last three hex digits are 102.
    const auto word = order.load();
    Order result {};

    for (size_t i = 0; i < result.size(); ++i)
        result[i] = (int) ((word >> (4 * i)) & 15);

    return result;
}

void FxRack::setOrder (const Order& newOrder) noexcept
{
    jassert (isValidOrder (newOrder));

    // An invalid order is dropped in release builds too, and the one in use stays.
    if (isValidOrder (newOrder))
        order.store (packOrder (newOrder));
}

// Keeps one bit per kind met so far. An order beginning 0, 1, 1 fails at its third entry, whose
// bit is already set.
bool FxRack::isValidOrder (const Order& candidate) noexcept
{
    int seen = 0;

    for (const int kind : candidate)
    {
        // The range test comes first, because shifting by a negative or too large kind would be
        // undefined.
        if (! juce::isPositiveAndBelow (kind, numFxKinds) || (seen & (1 << kind)) != 0)
            return false;

        seen |= 1 << kind;
    }

    return true;
}

//==============================================================================
bool FxRack::loadImpulseResponse (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;

    size_t frames = 0;

    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

        // JUCE would swap an unreadable file in as a plain impulse; keep the response that plays.
        if (reader == nullptr || reader->lengthInSamples <= 0 || reader->numChannels == 0
            || ! (reader->sampleRate > 0.0))
            return false;

        // JUCE's size argument counts frames of the file.
        const auto limit = (juce::int64) (maxImpulseResponseSeconds * reader->sampleRate);
        impulseResponseCut = reader->lengthInSamples > limit;
        frames = (size_t) juce::jmax ((juce::int64) 1, limit);
    }

    userImpulseResponse = file;
    userImpulseResponseFrames = frames;

    // JUCE's convolution wants its loads on the thread that processes, so the file
    // goes to the audio thread, which hands it to JUCE's background loader. The
    // message thread writes only its own slot, then swaps it with the shared one in
    // one exchange; the slot it gets back is one the audio thread has finished with.
    auto& slot = impulseResponseRequests[(size_t) writerSlot];
    slot.file = file;
    slot.frames = frames;
    writerSlot = impulseResponseSlots.exchange (writerSlot | newRequest) & slotMask;
    return true;
}

void FxRack::takeImpulseResponseRequest() noexcept
{
    if ((impulseResponseSlots.load() & newRequest) == 0)
        return;

    // The slot given back is the one read last; the message thread may reuse it.
    readerSlot = impulseResponseSlots.exchange (readerSlot) & slotMask;
    const auto& request = impulseResponseRequests[(size_t) readerSlot];
    convolution.loadImpulseResponse (request.file, juce::dsp::Convolution::Stereo::yes,
                                     juce::dsp::Convolution::Trim::yes, request.frames,
                                     juce::dsp::Convolution::Normalise::yes);
}

//==============================================================================
void FxRack::process (juce::AudioBuffer<float>& buffer, int numSamples, const FxSettings& settings) noexcept
{
    // Comes before any audio is processed, so a load is started on the thread that also runs the
    // convolution.
    takeImpulseResponseRequest();

    // Channels beyond the second are left as they are, since the modules are prepared for two.
    const int numChannels = juce::jmin (2, buffer.getNumChannels());
    const int n = juce::jmin (numSamples, buffer.getNumSamples());

    // Before prepare the modules have nothing to run with; the signal passes.
    if (numChannels <= 0 || n <= 0 || dryBuffer.getNumSamples() == 0)
        return;

    // One read of the order serves the whole call.
    const auto word = order.load();
    juce::dsp::AudioBlock<float> whole (buffer.getArrayOfWritePointers(), (size_t) numChannels, 0, (size_t) n);

    // The modules are prepared for at most maxBlock samples, so a longer buffer goes through in
    // pieces: 1100 samples with a maxBlock of 512 run as 512, 512 and 76. Each piece passes the
    // whole chain before the next one starts.
    for (int start = 0; start < n; start += maxBlock)
    {
        auto block = whole.getSubBlock ((size_t) start, (size_t) juce::jmin (maxBlock, n - start));

        for (int i = 0; i < numFxKinds; ++i)
        {
            const int kind = (int) ((word >> (4 * i)) & 15);

            // Four bits can hold values up to 15, so the range is checked before the kind is used
            // as an index into the switches.
            if (kind < numFxKinds && settings.fxOn[kind])
                processModule ((FxKind) kind, block, settings);
        }
    }
}

void FxRack::processModule (FxKind kind, juce::dsp::AudioBlock<float>& block, const FxSettings& s) noexcept
{
    const juce::dsp::ProcessContextReplacing<float> context (block);
    const auto numChannels = block.getNumChannels();
    const auto numSamples = block.getNumSamples();

    switch (kind)
    {
        case FxKind::gain:
        {
            const float target = gainFactor (s.fxGain);

            if (! gainPrimed)
            {
                // The first block after a prepare starts at the set gain instead of fading in from 0.
                gain.setRampDurationSeconds (0.0);
                gain.setGainLinear (target);
                gain.setRampDurationSeconds (0.02);
                gainPrimed = true;
            }

            gain.setGainLinear (target);
            gain.process (context);
            break;
        }

        case FxKind::eq:
        {
            using Coefficients = juce::dsp::IIR::ArrayCoefficients<float>;
            const auto rate = sampleRate;
            *eqLow.state = Coefficients::makeLowShelf (rate, 200.0f, 0.707f, gainFactor (s.eqLow));
            *eqMid.state = Coefficients::makePeakFilter (rate, 1000.0f, 0.8f, gainFactor (s.eqMid));
            *eqHigh.state = Coefficients::makeHighShelf (rate, 5000.0f, 0.707f, gainFactor (s.eqHigh));
            eqLow.process (context);
            eqMid.process (context);
            eqHigh.process (context);
            break;
        }

        case FxKind::compressor:
            compressor.setThreshold (s.compThr);
            compressor.setRatio (juce::jmax (1.0f, s.compRatio));
            compressor.process (context);
            break;

        case FxKind::distortion:
        {
            const float d = gainFactor (s.drive);
            const float norm = std::tanh (d);
            const float mix = s.driveMix;

            for (size_t ch = 0; ch < numChannels; ++ch)
            {
                auto* x = block.getChannelPointer (ch);

                for (size_t i = 0; i < numSamples; ++i)
                {
                    // tanh (d x) / tanh (d) tends to x as d falls to 0.
                    const float shaped = norm > 1.0e-6f ? std::tanh (d * x[i]) / norm : x[i];
                    x[i] = shaped * mix + (1.0f - mix) * x[i];
                }
            }
            break;
        }

        case FxKind::chorus:
            chorus.setRate (juce::jlimit (0.0f, 99.0f, s.choRate));
            chorus.setDepth (juce::jlimit (0.0f, 1.0f, s.choDepth));
            chorus.setCentreDelay (7.0f);
            chorus.setFeedback (0.1f);
            chorus.setMix (juce::jlimit (0.0f, 1.0f, s.choMix));
            chorus.process (context);
            break;

        case FxKind::phaser:
            phaser.setRate (juce::jlimit (0.0f, 99.0f, s.phRate));
            phaser.setDepth (juce::jlimit (0.0f, 1.0f, s.phDepth));
            phaser.setCentreFrequency (juce::jmin (900.0f, (float) (0.45 * sampleRate)));
            phaser.setFeedback (0.4f);
            phaser.setMix (juce::jlimit (0.0f, 1.0f, s.phMix));
            phaser.process (context);
            break;

        case FxKind::delay:
            processDelay (block, s);
            break;

        case FxKind::reverb:
        {
            juce::Reverb::Parameters p;
            p.roomSize = s.rvbSize;
            p.damping = s.rvbDamp;
            p.wetLevel = s.rvbMix;
            // juce::Reverb doubles its dry level; half of it gives a direct path of 1 - mix / 2.
            p.dryLevel = 0.5f * (1.0f - 0.5f * s.rvbMix);
            p.width = 1.0f;
            p.freezeMode = 0.0f;
            reverb.setParameters (p);
            reverb.process (context);
            break;
        }

        case FxKind::convolution:
            processConvolution (block, s.convMix);
            break;

        case FxKind::tape:
        {
            float* channels[2] { block.getChannelPointer (0), numChannels > 1 ? block.getChannelPointer (1) : nullptr };
            tape.process (channels, (int) numChannels, (int) numSamples, s.tapeNoise, s.tapeSat, s.tapeWow, s.tapeLofi);
            break;
        }
    }
}

// A feedback echo: what comes out of the line is scaled and stored again together with the new
// input.
void FxRack::processDelay (juce::dsp::AudioBlock<float>& block, const FxSettings& s) noexcept
{
    const auto rate = (float) sampleRate;
    // Milliseconds to samples, held between one sample and two seconds: 500 ms at 48000 Hz is
    // 24000 samples. The upper limit must stay below the maximum set in prepare.
    const float base = juce::jlimit (1.0f, 2.0f * rate, s.dlyTime * 0.001f * rate);
    const float feedback = s.dlyFb;
    const float mix = s.dlyMix;

    // The delay time is one setting for the whole line, not one per channel. The channels
    // therefore run one after the other, each setting its own time first.
    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        // The right channel waits 11 ms longer, which widens the echoes.
        delayLine.setDelay (ch == 1 ? base + 0.011f * rate : base);
        auto* x = block.getChannelPointer (ch);

        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            // Read before the push, because the stored sample needs this echo for its feedback.
            // The -1 tells JUCE to use the delay set above.
            const float y = delayLine.popSample ((int) ch, -1.0f);
            delayLine.pushSample ((int) ch, x[i] + feedback * y);
            // The dry signal stays at full level and the echo is added to it. The mix does not
            // enter the feedback, so it changes how loud the echoes are but not how long they
            // last.
            x[i] += mix * y;
        }
    }
}

// The convolution overwrites the block, so the dry signal is copied first and blended back in
// afterwards.
void FxRack::processConvolution (juce::dsp::AudioBlock<float>& block, float mix) noexcept
{
    // The copy must fit the dry buffer, which holds maxBlock samples; the chunks cut in process
    // are no longer than that.
    const int numChannels = juce::jmin ((int) block.getNumChannels(), dryBuffer.getNumChannels());
    const int numSamples = juce::jmin ((int) block.getNumSamples(), dryBuffer.getNumSamples());

    for (int ch = 0; ch < numChannels; ++ch)
        juce::FloatVectorOperations::copy (dryBuffer.getWritePointer (ch), block.getChannelPointer ((size_t) ch), numSamples);

    convolution.process (juce::dsp::ProcessContextReplacing<float> (block));

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* x = block.getChannelPointer ((size_t) ch);
        const auto* dry = dryBuffer.getReadPointer (ch);

        // A linear crossfade: a mix of 0.25 keeps three quarters of the dry signal and adds a
        // quarter of the convolved one.
        for (int i = 0; i < numSamples; ++i)
            x[i] = (1.0f - mix) * dry[i] + mix * x[i];
    }
}

//==============================================================================
FxRack::Order fxOrderFromText (const juce::String& text)
{
    // Whatever the text holds, the result names each kind once: valid entries first, then the rest
    // in ascending order. "3,1,3" gives 3, 1, 0, 2, 4 and so on, and an empty text gives plain
    // ascending order.
    juce::StringArray tokens;
    tokens.addTokens (text, ",", "");

    FxRack::Order result {};
    size_t count = 0;
    bool taken[numFxKinds] {};

    for (const auto& token : tokens)
    {
        // Without this test, an empty entry as in "1,,2" would read as 0 and move kind 0 forward.
        if (token.trim().isEmpty())
            continue;

        const int kind = leadingInteger (token);

        // The first mention of a kind decides its place. Repeated, negative and too large numbers
        // are skipped.
        if (juce::isPositiveAndBelow (kind, numFxKinds) && ! taken[kind])
        {
            taken[kind] = true;
            result[count++] = kind;
        }
    }

    // Fills the places still open, which also keeps an order valid when its text lists fewer kinds
    // than there are now.
    for (int kind = 0; kind < numFxKinds; ++kind)
        if (! taken[kind])
            result[count++] = kind;

    return result;
}

// The parsed order holds each kind once, so setOrder accepts it even when the text is damaged.
void parseFxOrder (FxRack& rack, const juce::String& text)
{
    rack.setOrder (fxOrderFromText (text));
}

// Writes the form that fxOrderFromText reads, so an order survives being saved as text and parsed
// again.
juce::String formatFxOrder (const FxRack& rack)
{
    juce::StringArray parts;

    for (const int kind : rack.getOrder())
        parts.add (juce::String (kind));

    return parts.joinIntoString (",");
}

} // namespace skerrow
