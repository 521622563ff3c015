#include "WavFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace skerrow
{

bool replaceFileWithBytes (const juce::File& file, const void* data, size_t numBytes)
{
    if (file == juce::File() || file.isDirectory())
        return false;

    file.getParentDirectory().createDirectory();

    juce::TemporaryFile temp (file, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temp.getFile(), 32768);

        if (! out.openedOk() || ! out.write (data, numBytes))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    // The temporary file is deleted when this fails, or by the TemporaryFile after.
    return temp.overwriteTargetFileWithTemporary();
}

juce::String writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    const auto failed = "Couldn't write " + file.getFileName();
    const int numChannels = buffer.getNumChannels();

    if (numChannels <= 0)
        return failed;

    // The writer patches its header through a seekable stream and closes it on
    // deletion without reporting errors, so the file is assembled in memory.
    juce::MemoryBlock bytes;

    {
        auto stream = std::make_unique<juce::MemoryOutputStream> (bytes, false);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), sampleRate,
                                 juce::AudioChannelSet::canonicalChannelSet (numChannels),
                                 24, {}, 0));

        if (writer == nullptr)
            return failed;

        stream.release();   // the writer owns it now

        if (! writer->writeFromFloatArrays (buffer.getArrayOfReadPointers(), numChannels, buffer.getNumSamples()))
            return failed;
    }

    return replaceFileWithBytes (file, bytes.getData(), bytes.getSize()) ? juce::String() : failed;
}

} // namespace skerrow
