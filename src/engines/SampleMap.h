#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include "engines/SampleZone.h"

#include <functional>
#include <memory>
#include <vector>

namespace skerrow
{

/** One zone of a sample map: the zone (positions limited to its file) with its
    decoded audio, shared with every map and entry that uses the same file.
*/
struct LoadedZone
{
    Zone zone;
    std::shared_ptr<juce::AudioBuffer<float>> buffer;   // one or two channels; null when unreadable
    double fileSampleRate = 44100.0;
};

/** A decoded zone list, in the order of the list it was built from. Copies share the buffers. */
struct SampleMap
{
    std::vector<LoadedZone> zones;
};

//==============================================================================
/** Limits on what a sample file may give. */
struct SampleFileLimits
{
    static constexpr double minRate = 1000.0;
    static constexpr double maxRate = 768000.0;
    static constexpr int maxSeconds = 60;
    static constexpr int maxChannels = 2;
    /** 60 s at the highest rate: the most frames any file may decode to. */
    static constexpr juce::int64 maxFrames = (juce::int64) maxRate * maxSeconds;
    /** Largest frame of an uncompressed file (256 channels of 32 bits). */
    static constexpr juce::int64 maxBytesPerFrame = 1024;
    /** Frames decoded per read, between which the decoder looks for a stop request. */
    static constexpr int chunkFrames = 65536;
};

/** The decoded audio of one file and its rate. */
struct DecodedSample
{
    std::shared_ptr<juce::AudioBuffer<float>> buffer;   // null when unreadable
    double sampleRate = 44100.0;
};

/** Decodes at most the first minute and the first two channels of a file.

    The path must be absolute; anything else (a relative or a Windows path from a
    state written elsewhere) is unreadable rather than resolved against the working
    folder. Empty files, rates outside 1000..768000 Hz, lengths that the file cannot
    hold, frames too large to read, read failures and failed allocations all make
    the file unreadable. Reads
    go in chunks and stop, unreadable, once shouldStop returns true.
*/
DecodedSample decodeSampleFile (const juce::String& path, juce::AudioFormatManager& formatManager,
                                const std::function<bool()>& shouldStop = {});

/** Limits a zone's positions to a file of numFrames frames (at least 1): start
    inside it, end after start, the loop inside start..end with its end above its
    start, the crossfade at most half the loop.
*/
void limitZoneToFile (Zone& zone, int numFrames) noexcept;

/** Builds the sample map of a zone list (pool thread).

    Audio is reused by exact file text: first from previousMap, then from the entries
    built so far; only other files are decoded. A zone whose file cannot be read
    stays in the map without a buffer and with its positions unchanged. When
    shouldStop returns true (checked between zones and between read chunks) the
    remaining zones are added without decoding.
*/
std::unique_ptr<SampleMap> buildSampleMap (const std::vector<Zone>& zones, const SampleMap* previousMap,
                                           juce::AudioFormatManager& formatManager,
                                           const std::function<bool()>& shouldStop = {});

} // namespace skerrow
