/*
 * Writes WAV files to disk and checks both the returned text and what is left in the folder. An
 * empty string means success; a failure names the file and must leave whatever stood at the
 * target. Each test has its own temporary folder, so counting its children shows any leftover
 * file. A full disk is imitated by lowering the process's file-size limit for the length of a
 * scope.
 */
#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <csignal>

#if JUCE_LINUX
 #include <sys/resource.h>
#endif

#include "engines/WavFile.h"

using namespace skerrow;

namespace
{

struct TempFolder
{
    TempFolder()    { folder.createDirectory(); }
    ~TempFolder()   { folder.deleteRecursively(); }

    juce::File folder { juce::File::createTempFile ("wavs") };
};

// For two channels, the first rises from 0 towards 1 and the second from -0.5 towards 0.5. They
// differ at every index, so swapped channels show, and neither reaches the clipping point.
juce::AudioBuffer<float> ramp (int channels, int n)
{
    juce::AudioBuffer<float> b (channels, n);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            b.setSample (c, i, (float) i / (float) n - 0.5f * (float) c);

    return b;
}

#if JUCE_LINUX
/** Holds the largest file this process may write at a few bytes, so writes fail as on a full disk. */
struct FileSizeLimit
{
    explicit FileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &previous);
        // By default SIGXFSZ ends the process. It has to be ignored before the limit drops, so
        // that an oversized write returns an error instead.
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit limited = previous;
        // Only the soft limit is lowered, since an ordinary process may raise that again up to the
        // untouched hard limit.
        limited.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limited);
    }

    ~FileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};
#endif

} // namespace

TEST (WavFile, WritesEveryChannelAt24Bits)
{
    TempFolder t;
    // Neither new nor sub exists yet, so the writer has to create both.
    const auto file = t.folder.getChildFile ("new/sub/sound.wav");
    const auto sound = ramp (2, 3000);

    ASSERT_EQ (writeWavFile (file, sound, 44100.0), juce::String());

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    ASSERT_EQ (reader->lengthInSamples, 3000);

    juce::AudioBuffer<float> back (2, 3000);
    reader->read (&back, 0, 3000, 0, true, true);

    // One 24-bit step is about 1.2e-7, so the tolerance allows roughly eight steps of rounding.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 3000; ++i)
            ASSERT_NEAR (back.getSample (c, i), sound.getSample (c, i), 1.0e-6f);

    EXPECT_EQ (t.folder.getChildFile ("new/sub").getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST (WavFile, AFailedWriteIsReportedAndLeavesTheOldFile)
{
   #if ! JUCE_LINUX
    GTEST_SKIP() << "the failed write is made with a file-size limit, which only Linux has";
   #else
    TempFolder t;
    const auto file = t.folder.getChildFile ("keep.wav");
    ASSERT_TRUE (file.replaceWithText ("the old take"));

    {
        // The sound needs 2 x 48000 x 3 = 288000 bytes, far over the limit, so the write fails
        // partway. The scope lifts the limit before the checks that follow.
        FileSizeLimit limit (4096);
        EXPECT_EQ (writeWavFile (file, ramp (2, 48000), 48000.0), "Couldn't write keep.wav");
    }

    EXPECT_EQ (file.loadFileAsString(), "the old take");
    EXPECT_EQ (t.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    // Unlike the count above, this one includes hidden files, so a hidden temporary file would be
    // found too.
    EXPECT_EQ (t.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "no temporary file left";
   #endif
}

TEST (WavFile, TargetsThatCannotBeWrittenAreReported)
{
    TempFolder t;
    const auto plain = t.folder.getChildFile ("plain");
    plain.replaceWithText ("x");
    const auto folderTarget = t.folder.getChildFile ("taken.wav");
    folderTarget.createDirectory();

    // The parent here is a plain file, so no folder can be made for the target.
    EXPECT_EQ (writeWavFile (plain.getChildFile ("under.wav"), ramp (2, 100), 48000.0), "Couldn't write under.wav");
    EXPECT_EQ (writeWavFile (folderTarget, ramp (2, 100), 48000.0), "Couldn't write taken.wav");
    EXPECT_TRUE (folderTarget.isDirectory());
    // A buffer with no channels must be refused without creating a file.
    EXPECT_EQ (writeWavFile (t.folder.getChildFile ("none.wav"), juce::AudioBuffer<float>(), 48000.0), "Couldn't write none.wav");
    EXPECT_FALSE (t.folder.getChildFile ("none.wav").exists());
}
