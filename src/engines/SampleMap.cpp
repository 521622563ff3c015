#include "SampleMap.h"

#include <cmath>
#include <cstring>
#include <new>

namespace skerrow
{

namespace
{
    bool stopRequested (const std::function<bool()>& shouldStop)
    {
        return shouldStop != nullptr && shouldStop();
    }

    bool isUncompressed (const juce::AudioFormatReader& reader)
    {
        const auto format = reader.getFormatName();
        return format == "WAV file" || format == "AIFF file";
    }

    juce::int64 bytesPerFrame (const juce::AudioFormatReader& reader)
    {
        return (juce::int64) reader.numChannels * (juce::int64) juce::jmax (8u, reader.bitsPerSample) / 8;
    }

    /** The most frames an uncompressed file of this size can hold; compressed formats
        are not bounded by their size.
    */
    juce::int64 framesTheFileCanHold (const juce::AudioFormatReader& reader, juce::int64 fileSize)
    {
        if (! isUncompressed (reader))
            return SampleFileLimits::maxFrames;

        return fileSize / juce::jmax ((juce::int64) 1, bytesPerFrame (reader));
    }

    /** True for the chunks JUCE's WAV reader reads at their claimed length. */
    bool isChunkJuceReads (const char* id)
    {
        for (const char* known : { "fmt ", "bext", "smpl", "inst", "INST", "cue ", "axml", "iXML", "LIST", "acid", "Trkn" })
            if (std::memcmp (id, known, 4) == 0)
                return true;

        return false;
    }

    /** False for a RIFF WAVE file with a chunk that JUCE's WAV reader reads (other
        than the audio) claiming more bytes than the file holds. The reader allocates
        and walks such a chunk at its claimed length: a cue list of millions of points
        in a 1 KB file takes it minutes. A short audio chunk is a truncated file, which
        the reading bounds. Anything else that runs past the end is not a chunk (such
        as a tag block a tagger appended) and ends the walk, as it ends JUCE's.
    */
    bool wavChunksFitTheFile (const juce::File& file, juce::int64 fileSize)
    {
        juce::FileInputStream in (file);
        char id[4] {};

        if (! in.openedOk() || in.read (id, 4) != 4 || std::memcmp (id, "RIFF", 4) != 0)
            return true;    // not a RIFF file: its own reader decides

        in.readInt();

        if (in.read (id, 4) != 4 || std::memcmp (id, "WAVE", 4) != 0)
            return true;

        while (in.getPosition() + 8 <= fileSize)
        {
            in.read (id, 4);
            const auto length = (juce::int64) (juce::uint32) in.readInt();
            const auto remaining = fileSize - in.getPosition();

            if (length > remaining)
                return ! isChunkJuceReads (id);

            in.setPosition (in.getPosition() + length + (length & 1));
        }

        return true;
    }

    DecodedSample decode (const juce::File& file, juce::AudioFormatManager& formatManager,
                          const std::function<bool()>& shouldStop)
    {
        const auto fileSize = file.getSize();

        if (fileSize <= 0 || ! wavChunksFitTheFile (file, fileSize))
            return {};

        std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (file));

        if (reader == nullptr)
            return {};

        const double rate = reader->sampleRate;

        if (! std::isfinite (rate) || rate < SampleFileLimits::minRate || rate > SampleFileLimits::maxRate)
            return {};

        const int channels = (int) juce::jmin ((unsigned int) SampleFileLimits::maxChannels, reader->numChannels);
        const juce::int64 length = reader->lengthInSamples;

        if (channels < 1 || length <= 0)
            return {};

        // JUCE's uncompressed readers copy through a small stack buffer and never
        // advance when one frame is larger than it: a header claiming thousands of
        // channels would hang the decoder.
        if (isUncompressed (*reader) && bytesPerFrame (*reader) > SampleFileLimits::maxBytesPerFrame)
            return {};

        const auto oneMinute = (juce::int64) (rate * SampleFileLimits::maxSeconds);
        const auto frames = juce::jmin (length, oneMinute, SampleFileLimits::maxFrames,
                                        framesTheFileCanHold (*reader, fileSize));

        if (frames <= 0)
            return {};

        auto buffer = std::make_shared<juce::AudioBuffer<float>> (channels, (int) frames);
        buffer->clear();

        // A reader writes to as many channels as it has; the third and later go nowhere.
        float* destinations[3] = { buffer->getWritePointer (0),
                                   channels > 1 ? buffer->getWritePointer (1) : nullptr,
                                   nullptr };

        for (juce::int64 done = 0; done < frames;)
        {
            if (stopRequested (shouldStop))
                return {};

            const int count = (int) juce::jmin ((juce::int64) SampleFileLimits::chunkFrames, frames - done);
            float* chunk[3] = { destinations[0] + done,
                                destinations[1] != nullptr ? destinations[1] + done : nullptr,
                                nullptr };

            if (! reader->read (chunk, channels, done, count))
                return {};

            done += count;
        }

        return { std::move (buffer), rate };
    }
}

DecodedSample decodeSampleFile (const juce::String& path, juce::AudioFormatManager& formatManager,
                                const std::function<bool()>& shouldStop)
{
    // juce::File would resolve a relative text against the working folder.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return {};

    const juce::File file (path);

    if (! file.existsAsFile())
        return {};

    try
    {
        return decode (file, formatManager, shouldStop);
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
}

//==============================================================================
void limitZoneToFile (Zone& z, int n) noexcept
{
    n = juce::jmax (1, n);

    z.start = juce::jlimit (0, n - 1, z.start);
    z.end = z.end > 0 ? juce::jlimit (z.start + 1, n, z.end) : n;

    // A loop end at or before the start would invert the loop: it becomes the zone end.
    if (z.loopEnd <= z.start || z.loopEnd > z.end)
        z.loopEnd = z.end;

    z.loopStart = juce::jlimit (z.start, z.loopEnd - 1, z.loopStart > 0 ? z.loopStart : z.start);
    // At most half the loop, and never longer than the audio before the loop start:
    // the crossfade blends in the frames before loopStart, and with none there it
    // would fade each cycle to the clamped first frame instead of a seamless loop.
    z.crossfade = juce::jlimit (0, juce::jmin ((z.loopEnd - z.loopStart) / 2, z.loopStart - z.start), z.crossfade);
}

std::unique_ptr<SampleMap> buildSampleMap (const std::vector<Zone>& zones, const SampleMap* previousMap,
                                           juce::AudioFormatManager& formatManager,
                                           const std::function<bool()>& shouldStop)
{
    auto map = std::make_unique<SampleMap>();
    map->zones.reserve (zones.size());

    auto lend = [] (const SampleMap& from, const juce::String& file, LoadedZone& entry)
    {
        for (const auto& other : from.zones)
        {
            if (other.buffer != nullptr && other.zone.file == file)
            {
                entry.buffer = other.buffer;
                entry.fileSampleRate = other.fileSampleRate;
                return true;
            }
        }

        return false;
    };

    for (const auto& zone : zones)
    {
        LoadedZone entry { zone, nullptr, 44100.0 };

        const bool reused = (previousMap != nullptr && lend (*previousMap, zone.file, entry))
                         || lend (*map, zone.file, entry);

        if (! reused && ! stopRequested (shouldStop))
        {
            auto decoded = decodeSampleFile (zone.file, formatManager, shouldStop);

            if (decoded.buffer != nullptr)
            {
                entry.buffer = std::move (decoded.buffer);
                entry.fileSampleRate = decoded.sampleRate;
            }
        }

        if (entry.buffer != nullptr)
            limitZoneToFile (entry.zone, entry.buffer->getNumSamples());

        map->zones.push_back (std::move (entry));
    }

    return map;
}

} // namespace skerrow
