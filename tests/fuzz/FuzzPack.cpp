// Opening an instrument pack: the input up to its first zero byte is pack.json,
// the rest the bytes of one sample file, laid in a pack folder that also holds a
// good sample, links in and out, a FIFO and a folder posing as samples.

#include "support/FuzzSupport.h"

#include "core/Processor.h"
#include "platform/PlatformFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>

namespace skerrow::fuzz
{

namespace
{
    // The folder tree that inputs are opened in. The root also holds what lies outside the pack:
    // outside.wav, the seed export and the re-export.
    struct Pack
    {
        Pack()
        {
            // Removes leftovers of an earlier process that had the same id.
            root.deleteRecursively();
            // Creates the missing parents too, so root exists before outside.wav is written into
            // it.
            samples.createDirectory();

            juce::AudioBuffer<float> tone (1, 256);
            for (int i = 0; i < 256; ++i)
                tone.setSample (0, i, 0.5f * (float) std::sin (0.05 * i));

            writeWav (samples.getChildFile ("good.wav"), tone);
            writeWav (root.getChildFile ("outside.wav"), tone);
            // A relative link target is resolved from the link's own folder, so this one stays
            // among the samples. The next link is absolute and leads out of the pack.
            symlink ("good.wav", samples.getChildFile ("in.wav").getFullPathName().toRawUTF8());
            symlink (root.getChildFile ("outside.wav").getFullPathName().toRawUTF8(),
                     samples.getChildFile ("out.wav").getFullPathName().toRawUTF8());
            // Opening a FIFO to read normally waits for a writer, and nothing here provides one,
            // so an import that opened it as a sample would hang.
            mkfifo (samples.getChildFile ("fifo.wav").getFullPathName().toRawUTF8(), 0600);
            samples.getChildFile ("dir.wav").createDirectory();
        }

        static void writeWav (const juce::File& file, const juce::AudioBuffer<float>& b)
        {
            juce::WavAudioFormat wav;
            // The writer takes over the stream, and its destruction at the end of this function
            // completes the header and closes the file. Callers must pass mono buffers.
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 16, {}, 0));
            writer->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
        }

        // Members are initialised in declaration order, and each path below builds on an earlier
        // one, so root must stay first. The process id keeps parallel fuzzers apart.
        juce::File root { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("skerrow-fuzz-pack-" + juce::String (getpid())) };
        juce::File folder { root.getChildFile ("Fuzz.skerrow") };
        juce::File samples { folder.getChildFile ("samples") };
        juce::File exported { root.getChildFile ("exported") };
    };

    // Built on first use, by the seeds or by the first input, and kept for the whole run.
    Pack& pack()
    {
        static Pack* p = new Pack();
        return *p;
    }

    // Joins JSON, a zero byte and the sample bytes, the layout that the target splits at the first
    // zero.
    juce::MemoryBlock input (const juce::String& json, const juce::MemoryBlock& sample = {})
    {
        juce::MemoryBlock b (json.toRawUTF8(), json.getNumBytesAsUTF8());
        b.append ("", 1);
        b.append (sample.getData(), sample.getSize());
        return b;
    }
}

std::vector<juce::MemoryBlock> seeds()
{
    std::vector<juce::MemoryBlock> out;

    Processor p;
    juce::MemoryBlock wavBytes;
    pack().samples.getChildFile ("good.wav").loadFileAsData (wavBytes);
    Zone good;
    good.file = pack().samples.getChildFile ("good.wav").getFullPathName();
    // Exporting one good zone yields a genuine pack.json as the first seed, so mutation starts
    // from text that the importer understands.
    p.setZones ({ good });
    p.exportPack (pack().root.getChildFile ("seed"), "Seed", true);
    const auto exported = pack().root.getChildFile ("seed/Seed.skerrow/pack.json").loadFileAsString();
    out.push_back (input (exported, wavBytes));

    // The doubled backslashes pass through two levels of escaping: C++ leaves two, and JSON reads
    // them as one, giving samples\a.wav. That is the file the target fills with the input's sample
    // bytes.
    const char* zones[] { "samples/good.wav", "samples\\\\a.wav", "samples/in.wav", "samples/out.wav", "samples/fifo.wav",
                          "samples/dir.wav", "../outside.wav", "samples/../../outside.wav", "/etc/hostname" };
    juce::String list;

    // Each zone also carries bad numbers: 1e999 overflows a double, the gain is text, and the end
    // is negative.
    for (auto* z : zones)
        list << (list.isEmpty() ? "" : ",") << "{\"file\":\"" << z << "\",\"root\":1e999,\"gain\":\"nan\",\"end\":-5}";

    out.push_back (input ("{\"format\":\"skerrow-pack\",\"name\":\"x\",\"zones\":[" + list + "],\"params\":{\"glide\":1e999,"
                          "\"snap\":\"nan\",\"mic\":3,\"rvbMix\":-2},\"fxOrder\":\"9,9,x\",\"board\":\"<BOARD/>\"}", wavBytes));
    out.push_back (input ("{\"format\":\"skerrow-pack\",\"board\":\"<BOARD><ITEM param=\\\"glide\\\" x=\\\"-9\\\" w=\\\"99999\\\"/></BOARD>\"}"));
    return out;
}

} // namespace skerrow::fuzz

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace skerrow;
    using namespace skerrow::fuzz;

    auto& files = pack();
    auto& p = instrument();

    const auto* zero = static_cast<const uint8_t*> (std::memchr (data, 0, size));
    // For the five bytes "{}", zero, "RI", jsonSize is 2 and the sample gets 5 - 2 - 1 = 2 bytes.
    // Without a zero byte everything is JSON and a.wav is written empty.
    const size_t jsonSize = zero != nullptr ? (size_t) (zero - data) : size;
    files.folder.getChildFile ("pack.json").replaceWithData (data, jsonSize);
    files.samples.getChildFile ("a.wav").replaceWithData (zero != nullptr ? zero + 1 : data,
                                                          zero != nullptr ? size - jsonSize - 1 : 0);

    const auto status = p.importPack (files.folder);
    require (status.isEmpty() || status == "That folder isn't a Skerrow pack.", "an import reports only its own texts");

    // A refused pack leaves the zones of the one before, which came from the re-export.
    if (status.isEmpty())
    {
        // Both sides go through realPathOf, so the pack folder and the zone files are compared in
        // the same form.
        const auto realFolder = platform::realPathOf (files.folder);

        for (const auto& zone : p.getZones())
            require (platform::realPathOf (juce::File (zone.file)).isAChildOf (realFolder), "every zone lies inside the pack");
    }

    requireNormalisedParameters (p);

    require (p.getBoard().isValid() && p.getBoard().getNumChildren() > 0, "the BOARD is never empty");

    // Waits for the sample map jobs that the import started, so the note below is played after
    // they have had time to finish.
    settle (p);

    juce::AudioBuffer<float> buffer (2, 256);
    // The input is silent, so a value that is not finite must come from the instrument.
    buffer.clear();
    playNoteAndRequireFinite (p, buffer, "the output is finite after an import");

    // What was opened exports and opens again with the same zones.
    if (status.isEmpty())
    {
        // Copied first, because the second import replaces the instrument's zones.
        const auto zones = p.getZones();
        require (p.exportPack (files.exported, "Again", true).isEmpty(), "an opened pack exports");
        require (p.importPack (files.exported.getChildFile ("Again.skerrow")).isEmpty(), "an exported pack opens");
        require (p.getZones().size() == zones.size(), "export and open keep every zone");
        // The instrument is shared between inputs, so this input's jobs are given time to end
        // before the next one starts.
        settle (p);
    }

    return 0;
}
