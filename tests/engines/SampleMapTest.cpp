#include <gtest/gtest.h>

#include <limits>
#include <new>

#include "engines/SampleMap.h"
#include "support/TestWavFiles.h"

namespace skerrow
{
namespace
{

using test::rampValue;

// GoogleTest makes a new object for each test, so no test sees the files of another.
class SampleMapTest  : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // createTempFile only picks an unused name and creates nothing, so the folder has to be
        // made in the next step.
        folder = juce::File::createTempFile ("samplemap");
        folder.createDirectory();
        formats.registerBasicFormats();
    }

    void TearDown() override   { folder.deleteRecursively(); }

    // Each sample is rampValue of its channel and frame, so a test can tell from a single value
    // whether the right frame of the right channel was read. Returns the full path, the form a
    // zone needs to find its file.
    juce::String wav (const char* name, int channels, double rate, int frames)
    {
        const auto f = folder.getChildFile (name);
        EXPECT_TRUE (test::writeFloatWav (f, channels, rate, frames, rampValue));
        return f.getFullPathName();
    }

    static Zone zoneFor (const juce::String& file)
    {
        Zone z;
        z.file = file;
        return z;
    }

    // Without a previous map there are no earlier buffers to reuse, so the files must be read from
    // disk.
    std::unique_ptr<SampleMap> build (const std::vector<Zone>& zones, const SampleMap* previous = nullptr)
    {
        return buildSampleMap (zones, previous, formats);
    }

    juce::File folder;
    juce::AudioFormatManager formats;
};

//==============================================================================
TEST_F (SampleMapTest, DecodesChannelsAndRate)
{
    const auto mono = wav ("mono.wav", 1, 22050.0, 1000);
    const auto stereo = wav ("stereo.wav", 2, 96000.0, 500);
    const auto four = wav ("four.wav", 4, 48000.0, 300);

    const auto map = build ({ zoneFor (mono), zoneFor (stereo), zoneFor (four) });
    ASSERT_EQ (map->zones.size(), 3u);

    // The buffer keeps the file's own rate and is not resampled: 1000 frames at 22050 Hz stay 1000
    // frames. The null check comes first, because the lines after it would dereference the
    // pointer.
    const auto& m = map->zones[0];
    ASSERT_NE (m.buffer, nullptr);
    EXPECT_EQ (m.buffer->getNumChannels(), 1);
    EXPECT_EQ (m.buffer->getNumSamples(), 1000);
    EXPECT_EQ (m.fileSampleRate, 22050.0);
    EXPECT_FLOAT_EQ (m.buffer->getSample (0, 700), rampValue (0, 700));

    const auto& s = map->zones[1];
    ASSERT_NE (s.buffer, nullptr);
    EXPECT_EQ (s.buffer->getNumChannels(), 2);
    EXPECT_EQ (s.fileSampleRate, 96000.0);
    EXPECT_FLOAT_EQ (s.buffer->getSample (1, 499), rampValue (1, 499));

    // More than two channels: the first two are kept.
    const auto& f = map->zones[2];
    ASSERT_NE (f.buffer, nullptr);
    EXPECT_EQ (f.buffer->getNumChannels(), 2);
    EXPECT_FLOAT_EQ (f.buffer->getSample (0, 299), rampValue (0, 299));
    EXPECT_FLOAT_EQ (f.buffer->getSample (1, 299), rampValue (1, 299));
}

TEST_F (SampleMapTest, KeepsOnlyTheFirstMinute)
{
    // At 1000 Hz one minute is 60000 frames; the file holds 70 s, read across several chunks.
    const auto longFile = wav ("long.wav", 1, 1000.0, 70000);
    const auto map = build ({ zoneFor (longFile) });

    ASSERT_NE (map->zones[0].buffer, nullptr);
    EXPECT_EQ (map->zones[0].buffer->getNumSamples(), 60000);
    // The last frame that is kept must hold its own ramp value, which shows that the chunks were
    // joined without a gap or a shift.
    EXPECT_FLOAT_EQ (map->zones[0].buffer->getSample (0, 59999), rampValue (0, 59999));
}

struct PositionCase
{
    // The first row holds what the zone asks for, the second what the map must make of it.
    int start, end, loopStart, loopEnd, crossfade;
    int wantStart, wantEnd, wantLoopStart, wantLoopEnd, wantCrossfade;
};

TEST_F (SampleMapTest, LimitsPositionsToTheFile)
{
    const auto file = wav ("pos.wav", 1, 44100.0, 1000);

    const PositionCase cases[] = {
        { 0, 0, 0, 0, 0,            0, 1000, 0, 1000, 0 },          // 0 means the file's range
        { 5000, 0, 0, 0, 0,         999, 1000, 999, 1000, 0 },      // start beyond the file: last frame
        { 100, 50, 0, 0, 0,         100, 101, 100, 101, 0 },        // end before start: just after it
        { 0, 800, 0, 900, 0,        0, 800, 0, 800, 0 },            // loop end beyond end: end
        { 200, 0, 0, 0, 0,          200, 1000, 200, 1000, 0 },      // loop start 0: the start
        { 0, 0, 100, 300, 150,      0, 1000, 100, 300, 100 },       // crossfade: half the loop
        { 0, 0, 100, 301, 500,      0, 1000, 100, 301, 100 },       // integer division
        { 500, 0, 0, 100, 0,        500, 1000, 500, 1000, 0 },      // loop end before start: never inverted
        { 0, 0, 990, 995, 0,        0, 1000, 990, 995, 0 },
        { 0, 0, 999, 0, 10,         0, 1000, 999, 1000, 0 },
        { 0, 0, 0, 0, 400,          0, 1000, 0, 1000, 0 },          // loop from the start: nothing before it to blend
        { 200, 0, 250, 0, 400,      200, 1000, 250, 1000, 50 },     // crossfade: the audio before the loop start
    };

    for (const auto& c : cases)
    {
        Zone z = zoneFor (file);
        z.start = c.start; z.end = c.end; z.loopStart = c.loopStart; z.loopEnd = c.loopEnd; z.crossfade = c.crossfade;

        const auto got = build ({ z })->zones[0].zone;
        const auto label = juce::String (c.start) + "," + juce::String (c.end) + "," + juce::String (c.loopStart)
                         + "," + juce::String (c.loopEnd) + "," + juce::String (c.crossfade);
        EXPECT_EQ (got.start, c.wantStart) << label;
        EXPECT_EQ (got.end, c.wantEnd) << label;
        EXPECT_EQ (got.loopStart, c.wantLoopStart) << label;
        EXPECT_EQ (got.loopEnd, c.wantLoopEnd) << label;
        EXPECT_EQ (got.crossfade, c.wantCrossfade) << label;
        EXPECT_LT (got.loopStart, got.loopEnd) << label;
    }
}

TEST_F (SampleMapTest, UnreadableFilesStayInTheMapUnchanged)
{
    const auto empty = folder.getChildFile ("empty.wav");
    empty.create();
    const auto garbage = folder.getChildFile ("garbage.wav");
    garbage.replaceWithText ("this is not audio at all, only text pretending to be a wave file");
    const auto headerOnly = folder.getChildFile ("header.wav");
    test::writeRawWav (headerOnly, 44100, 1, 0, 0);

    // Five ways to have no audio: no such file, no bytes, bytes of another kind, a header without
    // samples, and an empty path.
    for (const auto& path : { folder.getChildFile ("missing.wav").getFullPathName(), empty.getFullPathName(),
                              garbage.getFullPathName(), headerOnly.getFullPathName(), juce::String() })
    {
        Zone z = zoneFor (path);
        // Values that break the position rules on purpose, so that limiting them would show.
        // Without a known length there is nothing to limit them to, and the zone must come back
        // equal to what went in.
        z.start = 123456; z.end = 5; z.loopStart = 9; z.loopEnd = 7; z.crossfade = 99; z.root = 40;

        const auto map = build ({ z });
        ASSERT_EQ (map->zones.size(), 1u) << path;
        EXPECT_EQ (map->zones[0].buffer, nullptr) << path;
        // 44100 is the rate an entry gets when none could be read.
        EXPECT_EQ (map->zones[0].fileSampleRate, 44100.0) << path;
        EXPECT_EQ (map->zones[0].zone, z) << path;
    }
}

TEST_F (SampleMapTest, HeadersClaimingAbsurdRatesOrLengthsAreBounded)
{
    // declaredBytes is what the header says, actualBytes what really follows. A wantFrames of 0
    // stands for a null buffer.
    struct Case { const char* name; juce::uint32 rate; int channels; juce::uint32 declaredBytes; int actualBytes; int wantFrames; };

    // A mono frame takes two bytes here, so 2000 bytes are 1000 frames. The two limits of the rate
    // are themselves still accepted. The rate 0x80000000 is 2^31, which turns negative when read
    // as a signed 32-bit number.
    const Case cases[] = {
        { "rate-high.wav",  5000000, 1, 2000, 2000, 0 },        // beyond 768 kHz: unreadable
        { "rate-low.wav",   999, 1, 2000, 2000, 0 },            // below 1 kHz: unreadable
        { "rate-zero.wav",  0, 1, 2000, 2000, 0 },
        { "rate-negative.wav", 0x80000000u, 1, 2000, 2000, 0 },
        { "rate-max.wav",   768000, 1, 2000, 2000, 1000 },
        { "rate-min.wav",   1000, 1, 2000, 2000, 1000 },
        // A tiny file claiming almost 4 GB of data: bounded by what the file holds,
        // instead of allocating a buffer for the claim.
        { "huge.wav",       44100, 1, 0xfffffff0u, 1000, 500 },
        // Truncated: the header promises more than follows.
        { "truncated.wav",  44100, 1, 100000, 3000, 1500 },
        // 4000 channels: a frame larger than the reader can copy (it would never finish).
        { "channels.wav",   44100, 4000, 80000, 80000, 0 },
    };

    for (const auto& c : cases)
    {
        const auto f = folder.getChildFile (c.name);
        test::writeRawWav (f, c.rate, c.channels, c.declaredBytes, c.actualBytes);

        const auto map = build ({ zoneFor (f.getFullPathName()) });
        const auto& buffer = map->zones[0].buffer;

        if (c.wantFrames == 0)
        {
            EXPECT_EQ (buffer, nullptr) << c.name;
        }
        else
        {
            ASSERT_NE (buffer, nullptr) << c.name;
            // 32 frames, or 64 bytes, either way are tolerated. What counts is that the size
            // follows the real data: the claim in huge.wav alone would mean more than two billion
            // frames.
            EXPECT_LE (buffer->getNumSamples(), c.wantFrames + 32) << c.name;
            EXPECT_GE (buffer->getNumSamples(), c.wantFrames - 32) << c.name;
        }
    }
}

// JUCE's reader allocates and walks a chunk at the length its header claims; a cue
// list claiming 200 MB in a small file would keep the decoder busy for minutes.
TEST_F (SampleMapTest, AChunkClaimingMoreThanTheFileHoldsIsUnreadable)
{
    const auto withChunk = [this] (const char* name, const char* chunkId, juce::uint32 claimed, int actual)
    {
        const auto f = folder.getChildFile (name);
        test::writeRawWav (f, 44100, 1, 2000, 2000);

        juce::MemoryBlock bytes;
        f.loadFileAsData (bytes);
        juce::MemoryOutputStream out (bytes, true);
        out.write (chunkId, 4);
        out.writeInt ((int) claimed);

        for (int i = 0; i < actual; ++i)
            out.writeByte (0);

        out.flush();
        f.replaceWithData (bytes.getData(), bytes.getSize());
        return build ({ zoneFor (f.getFullPathName()) })->zones[0].buffer;
    };

    EXPECT_EQ (withChunk ("cue-lies.wav", "cue ", 0x0b8bcf34u, 28), nullptr);
    EXPECT_EQ (withChunk ("list-lies.wav", "LIST", 100000u, 10), nullptr);

    // A tag block appended after the last chunk is no chunk: its first bytes read as
    // a length far beyond the file, and the audio stays readable.
    const auto tagged = withChunk ("tagged.wav", "TAGS", juce::ByteOrder::littleEndianInt ("ong "), 120);
    ASSERT_NE (tagged, nullptr);
    EXPECT_EQ (tagged->getNumSamples(), 1000);

    // The same chunks at their true lengths leave the audio readable.
    const auto honest = withChunk ("cue-honest.wav", "cue ", 28u, 28);
    ASSERT_NE (honest, nullptr);
    EXPECT_EQ (honest->getNumSamples(), 1000);
}

TEST_F (SampleMapTest, RelativeAndWindowsPathsAreNeverResolvedAgainstTheWorkingFolder)
{
    wav ("here.wav", 1, 44100.0, 100);
    const auto previousCwd = juce::File::getCurrentWorkingDirectory();
    // With the folder of here.wav as the working folder, a relative path would be found if it were
    // resolved. That makes the null buffers below meaningful.
    folder.setAsCurrentWorkingDirectory();

    const auto map = build ({ zoneFor ("here.wav"), zoneFor ("./here.wav"), zoneFor ("C:\\Samples\\here.wav"),
                              zoneFor (folder.getChildFile ("here.wav").getFullPathName()) });
    // Restored before the checks, so that neither TearDown, which deletes the folder, nor a later
    // test runs inside it.
    previousCwd.setAsCurrentWorkingDirectory();

    EXPECT_EQ (map->zones[0].buffer, nullptr);
    EXPECT_EQ (map->zones[1].buffer, nullptr);
    EXPECT_EQ (map->zones[2].buffer, nullptr);
    // The same file by its full path can be read, so it is only the form of the path that fails
    // above.
    EXPECT_NE (map->zones[3].buffer, nullptr);
}

TEST_F (SampleMapTest, SameFileSharesOneBufferAndAPreviousMapIsReused)
{
    const auto a = wav ("a.wav", 2, 44100.0, 400);
    const auto b = wav ("b.wav", 1, 44100.0, 300);

    Zone loop = zoneFor (a);
    loop.lowKey = 60;
    const auto first = build ({ zoneFor (a), loop, zoneFor (b) });
    // These compare pointers: two zones with the same file share a buffer even though their keys
    // differ.
    EXPECT_EQ (first->zones[0].buffer, first->zones[1].buffer);
    EXPECT_NE (first->zones[0].buffer, first->zones[2].buffer);

    // Gone from the disk: a rebuild with changed positions must not need the files.
    juce::File (a).deleteFile();
    juce::File (b).deleteFile();

    loop.loopStart = 50;
    loop.loopEnd = 350;
    // The zone for b moves from index 2 to index 1, so the old buffer has to be found by its file
    // and not by its position.
    const auto second = build ({ loop, zoneFor (b) }, first.get());
    EXPECT_EQ (second->zones[0].buffer, first->zones[0].buffer);
    EXPECT_EQ (second->zones[1].buffer, first->zones[2].buffer);
    // Positions are worked out again for a reused buffer. It has 400 frames, so 50 and 350 fit
    // unchanged.
    EXPECT_EQ (second->zones[0].zone.loopStart, 50);
    EXPECT_EQ (second->zones[0].zone.loopEnd, 350);

    // Without the previous map the deleted files are unreadable.
    EXPECT_EQ (build ({ loop })->zones[0].buffer, nullptr);
}

TEST_F (SampleMapTest, AStopRequestEndsDecodingAndKeepsTheZones)
{
    const auto a = wav ("a.wav", 1, 1000.0, 60000);
    const auto b = wav ("b.wav", 1, 1000.0, 100);

    int calls = 0;
    // The first question is answered with no and each later one with yes, so the stop arrives
    // before the first file is complete. What was decoded by then is dropped: its entry has a null
    // buffer, not a shortened one.
    const auto map = buildSampleMap ({ zoneFor (a), zoneFor (b) }, nullptr, formats, [&calls] { return ++calls > 1; });

    ASSERT_EQ (map->zones.size(), 2u);
    EXPECT_EQ (map->zones[0].buffer, nullptr);
    EXPECT_EQ (map->zones[1].buffer, nullptr);
    EXPECT_LE (calls, 4);   // asked between zones and chunks, not once per frame
}

//==============================================================================
/** A reader that claims what a test asks, to reach what no real file gives cheaply. */
struct ClaimingReader  : public juce::AudioFormatReader
{
    // Lives in the test and is shared by reference, so the test can change the claims between two
    // builds and read the counters after the reader is gone.
    struct Claim
    {
        juce::int64 length = 1000;
        double rate = 1000.0;
        bool throwOnRead = false;
        int largestRead = 0;
        int reads = 0;
    };

    // The base class takes ownership of the stream. Length and rate are copied here, so a changed
    // claim counts from the next reader on, while throwOnRead is looked at in each read.
    ClaimingReader (juce::InputStream* in, Claim& c)  : juce::AudioFormatReader (in, "Claiming file"), claim (c)
    {
        lengthInSamples = claim.length;
        sampleRate = claim.rate;
        numChannels = 1;
        bitsPerSample = 32;
        usesFloatingPointData = true;
    }

    bool readSamples (int* const*, int, int, juce::int64, int numSamples) override
    {
        // Writes nothing: what the buffer holds afterwards is what it held before.
        ++claim.reads;
        claim.largestRead = juce::jmax (claim.largestRead, numSamples);

        if (claim.throwOnRead)
            throw std::bad_alloc();

        return true;
    }

    Claim& claim;
};

struct ClaimingFormat  : public juce::AudioFormat
{
    // The extension matches the file name used in the test, which is how the manager finds this
    // format.
    explicit ClaimingFormat (ClaimingReader::Claim& c)  : juce::AudioFormat ("Claiming file", ".claim"), claim (c) {}

    juce::Array<int> getPossibleSampleRates() override   { return {}; }
    juce::Array<int> getPossibleBitDepths() override     { return {}; }
    bool canDoStereo() override                          { return false; }
    bool canDoMono() override                            { return true; }

    juce::AudioFormatReader* createReaderFor (juce::InputStream* in, bool deleteStreamIfOpeningFails) override
    {
        // Opening cannot fail here, so the flag has nothing to decide: the reader always takes the
        // stream.
        juce::ignoreUnused (deleteStreamIfOpeningFails);
        return new ClaimingReader (in, claim);
    }

    // Overriding one createWriterFor hides the base's other functions of that name; the using
    // declaration below makes them visible again.
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                              const juce::StringPairArray&, int) override
    {
        return nullptr;
    }

    using juce::AudioFormat::createWriterFor;
    ClaimingReader::Claim& claim;
};

TEST_F (SampleMapTest, ReadsInClearedChunksWithinSixtyFourBitLimits)
{
    const auto file = folder.getChildFile ("take.claim");
    // The text is never decoded, but the file has to exist to be opened.
    file.replaceWithText ("some bytes");

    ClaimingReader::Claim claim;
    juce::AudioFormatManager claiming;
    // The manager owns the format and deletes it. The claim is declared before the manager and so
    // outlives it.
    claiming.registerFormat (new ClaimingFormat (claim), true);

    // A length beyond 32 bits at 1 kHz: one minute, read in chunks into a cleared buffer.
    claim.length = (juce::int64) 1 << 40;
    auto map = buildSampleMap ({ zoneFor (file.getFullPathName()) }, nullptr, claiming);
    ASSERT_NE (map->zones[0].buffer, nullptr);
    EXPECT_EQ (map->zones[0].buffer->getNumSamples(), 60000);
    // The reader reports success without writing, so silence can only come from clearing the
    // buffer before the reads. Otherwise old memory would be heard.
    EXPECT_EQ (map->zones[0].buffer->getMagnitude (0, 0, 60000), 0.0f);
    EXPECT_LE (claim.largestRead, SampleFileLimits::chunkFrames);
    // Together with the largest read this shows that the minute was fetched piece by piece and not
    // in one request.
    EXPECT_GE (claim.reads, 60000 / SampleFileLimits::chunkFrames);

    // A failed allocation inside the reader makes the file unreadable, not a crash.
    claim.throwOnRead = true;
    map = buildSampleMap ({ zoneFor (file.getFullPathName()) }, nullptr, claiming);
    EXPECT_EQ (map->zones[0].buffer, nullptr);
    // The reader had given 1000 Hz, but an entry without a buffer falls back to the default rate.
    EXPECT_EQ (map->zones[0].fileSampleRate, 44100.0);

    // Negative and zero lengths are unreadable.
    claim.throwOnRead = false;

    // The smallest 64-bit value has no positive counterpart, so negating it or subtracting from it
    // would overflow.
    for (const juce::int64 length : { (juce::int64) 0, (juce::int64) -5, std::numeric_limits<juce::int64>::min() })
    {
        claim.length = length;
        EXPECT_EQ (buildSampleMap ({ zoneFor (file.getFullPathName()) }, nullptr, claiming)->zones[0].buffer, nullptr);
    }
}

} // namespace
} // namespace skerrow
