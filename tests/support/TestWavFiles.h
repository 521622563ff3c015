#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

namespace skerrow::test
{

/** Writes a 32-bit float WAV whose sample (channel, frame) is value (channel, frame). */
inline bool writeFloatWav (const juce::File& file, int channels, double rate, int frames,
                           const std::function<float (int, int)>& value)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file),
                                                                          rate, (unsigned int) channels, 32, {}, 0));
    if (writer == nullptr)
        return false;

    juce::AudioBuffer<float> buffer (channels, frames);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (c, i, value (c, i));

    return writer->writeFromAudioSampleBuffer (buffer, 0, frames);
}

/** The frame index as the sample value (scaled), on every channel with an offset per channel. */
inline float rampValue (int channel, int frame)   { return (float) frame * 1.0e-5f + (float) channel * 0.25f; }

/** A hand-made 16-bit PCM WAV: the header states rate, channels and a data size
    that may differ from the bytes that follow, as broken or hostile files do.
*/
inline void writeRawWav (const juce::File& file, juce::uint32 rate, int channels,
                         juce::uint32 declaredDataBytes, int actualDataBytes)
{
    juce::MemoryOutputStream out;
    const int bytesPerFrame = channels * 2;

    out.write ("RIFF", 4);
    out.writeInt ((int) (juce::uint32) juce::jmin ((juce::uint64) 0xffffffffu, (juce::uint64) declaredDataBytes + 36));
    out.write ("WAVE", 4);
    out.write ("fmt ", 4);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort ((short) channels);
    out.writeInt ((int) rate);
    out.writeInt ((int) (rate * (juce::uint32) bytesPerFrame));
    out.writeShort ((short) bytesPerFrame);
    out.writeShort (16);
    out.write ("data", 4);
    out.writeInt ((int) declaredDataBytes);

    for (int i = 0; i < actualDataBytes; ++i)
        out.writeByte ((char) (i * 7));

    file.replaceWithData (out.getData(), out.getDataSize());
}

} // namespace skerrow::test
