// A sample file and the saved zone list: with the first byte even, the rest is
// the bytes of a sample file (its extension chosen by the second byte) for the
// sampler's decoder; with it odd, the rest is the state's "map" text, loaded
// through the saved state.

#include "support/FuzzSupport.h"

#include "core/Processor.h"
#include "engines/SampleMap.h"

#include <unistd.h>

#include <cmath>

namespace skerrow::fuzz
{

namespace
{
    // The count must stay at four to suit the mask in sampleFile.
    const char* const extensions[] { ".wav", ".aif", ".flac", ".ogg" };

    // The mask turns any byte into a valid index: 6 & 3 is 2, which picks .flac. The process id
    // keeps parallel fuzzers from overwriting each other's file.
    juce::File sampleFile (int extension)
    {
        return juce::File::getSpecialLocation (juce::File::tempDirectory)
            .getChildFile ("skerrow-fuzz-sample-" + juce::String (getpid()) + extensions[extension & 3]);
    }

    // The formats are registered once, and the manager is kept for the whole run.
    juce::AudioFormatManager& formats()
    {
        static auto* manager = []
        {
            auto* m = new juce::AudioFormatManager();
            m->registerBasicFormats();
            return m;
        }();

        return *manager;
    }
}

std::vector<juce::MemoryBlock> seeds()
{
    std::vector<juce::MemoryBlock> out;

    for (int bits : { 16, 24, 32 })
    {
        // The inner scope matters: destroying the writer, which owns the stream, completes the WAV
        // header in this block. Read any earlier, the bytes could be unfinished.
        juce::MemoryBlock bytes;
        {
            juce::AudioBuffer<float> b (2, 300);
            for (int i = 0; i < 300; ++i)
                for (int c = 0; c < 2; ++c)
                    b.setSample (c, i, 0.3f * (float) std::sin (0.1 * i + c));

            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::MemoryOutputStream (bytes, false),
                                                                                  44100.0, 2, bits, {}, 0));
            writer->writeFromAudioSampleBuffer (b, 0, 300);
        }

        juce::MemoryBlock b;
        // Two selector bytes: an even first byte means a sample file, and 0 in the second picks
        // .wav. The length is explicit because the text begins with a zero.
        b.append ("\0\0", 2);
        b.append (bytes.getData(), bytes.getSize());
        out.push_back (b);
    }

    // The first zone names the same .wav path that the target writes, with its end before its
    // start and a loop start beyond 32 bits. The others try a relative path, a drive-letter path
    // and a key range turned upside down.
    const juce::String map = "[{\"file\":\"" + sampleFile (0).getFullPathName() + "\",\"root\":60,\"start\":10,\"end\":5,"
                             "\"loopStart\":9999999999,\"loopEnd\":3,\"crossfade\":1e999,\"mode\":2},{\"file\":\"rel/x.wav\"},"
                             "{\"file\":\"C:\\\\Samples\\\\k.wav\",\"gain\":\"nan\",\"lowKey\":200,\"highKey\":-1}]";
    out.push_back (withMode (1, map.toRawUTF8(), map.getNumBytesAsUTF8()));
    return out;
}

} // namespace skerrow::fuzz

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace skerrow;
    using namespace skerrow::fuzz;

    // The sample branch needs both selector bytes, and the text branch gets at least one byte of
    // text this way.
    if (size < 2)
        return 0;

    if ((data[0] & 1) == 0)
    {
        const auto file = sampleFile (data[1]);
        file.replaceWithData (data + 2, size - 2);

        const auto decoded = decodeSampleFile (file.getFullPathName(), formats());

        // Bytes that do not decode are a normal outcome; the limits apply only to a buffer that
        // was delivered.
        if (decoded.buffer != nullptr)
        {
            require (decoded.buffer->getNumChannels() >= 1 && decoded.buffer->getNumChannels() <= SampleFileLimits::maxChannels,
                     "one or two channels");
            require (decoded.buffer->getNumSamples() >= 1 && decoded.buffer->getNumSamples() <= SampleFileLimits::maxFrames,
                     "at most a minute of frames");
            require (decoded.sampleRate >= SampleFileLimits::minRate && decoded.sampleRate <= SampleFileLimits::maxRate,
                     "a rate within limits");

            // Every position set here is wrong for a short file: the end precedes the start, and
            // the loop start is 2^30. buildSampleMap has to fit them to the frames that were
            // actually decoded.
            Zone zone;
            zone.file = file.getFullPathName();
            zone.start = 7;
            zone.end = 3;
            zone.loopStart = 1 << 30;
            zone.mode = zoneCrossfadeLoop;
            zone.crossfade = 1 << 29;
            const auto map = buildSampleMap ({ zone }, nullptr, formats());
            require (map->zones.size() == 1 && map->zones[0].buffer != nullptr, "a decodable file decodes again");
            const auto& z = map->zones[0].zone;
            const int frames = map->zones[0].buffer->getNumSamples();
            // These bounds leave room even in a file of one frame, where start must be 0 and end
            // 1, and the loop the same.
            require (z.start >= 0 && z.start < frames && z.end > z.start && z.end <= frames, "the zone lies in its file");
            require (z.loopStart >= z.start && z.loopEnd > z.loopStart && z.loopEnd <= z.end, "the loop lies in the zone");
        }

        return 0;
    }

    // The zone list as a state carries it, in a state that is otherwise the instrument's own.
    auto& p = instrument();
    juce::XmlElement state ("SKERROW");
    // The first byte was the selector, so it is skipped. Setting the text as an attribute lets the
    // XML writer escape quotes and brackets, so it reaches the loader as a value and not as
    // markup.
    state.setAttribute ("map", juce::String::fromUTF8 (reinterpret_cast<const char*> (data + 1), (int) size - 1));
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (state, block);
    p.setStateInformation (block.getData(), (int) block.getSize());

    for (const auto& zone : p.getZones())
    {
        require (zone.root >= 0 && zone.root <= 127 && zone.lowKey >= 0 && zone.lowKey <= zone.highKey && zone.highKey <= 127,
                 "keys within MIDI");
        // The lower bound is 1 because a MIDI note-on with velocity 0 counts as a note-off.
        require (zone.lowVel >= 1 && zone.lowVel <= zone.highVel && zone.highVel <= 127, "velocities within MIDI");
        require (std::isfinite (zone.gain) && std::isfinite (zone.tune) && std::isfinite (zone.pan), "finite levels");
        // Only the sign is checked. Start 10 with end 5 passes here, since the file may not exist
        // and its length is unknown; fitting positions to a file is tested in the other branch.
        require (zone.start >= 0 && zone.end >= 0 && zone.loopStart >= 0 && zone.loopEnd >= 0 && zone.crossfade >= 0,
                 "no negative positions");
    }

    // Lets the map jobs started by this state run down before the next input uses the same
    // instrument.
    settle (p);
    return 0;
}
