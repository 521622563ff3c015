/*
 * Saves small made-up takes with saveTakeFile, then checks both what it reports and what is on
 * disk. The fixture clears the take folder before and after each test, so file counts start from
 * zero, and a fixed time makes the file name known. The failure tests block the folder with a
 * plain file or cap the size of files, and expect an empty file in the result and no partial take
 * left behind. The tests share one folder, so two of them running at once under the same music
 * folder would delete each other's files.
 */
#include <gtest/gtest.h>

#include "core/Exchange.h"
#include "core/TakeFile.h"
#include "platform/PlatformFolders.h"
#include "support/ScopedUserHome.h"

#include <csignal>

#if JUCE_LINUX
 #include <sys/resource.h>
#endif

namespace skerrow
{
namespace
{

class TakeFileTest  : public ::testing::Test
{
protected:
    void SetUp() override       { clear(); }
    void TearDown() override    { clear(); }

    // Deletes whatever has the take folder's name, folder or plain file, since one test puts a
    // plain file there.
    static void clear()
    {
        auto music = platform::userMusicFolder();
        music.getChildFile ("Skerrow MIDI").deleteRecursively();
        music.getChildFile ("Skerrow MIDI").deleteFile();
    }

    // Notes of 0.3 s, one every 0.5 s, then a ghost that is long enough but has velocity 5. The
    // ghost is last in time only up to a count of 17, where the last note ends at 8.6 s.
    static std::vector<TakeEvent> someNotes (int count)
    {
        std::vector<TakeEvent> take;

        for (int i = 0; i < count; ++i)
        {
            take.push_back ({ 0.3 + i * 0.5, 0x90, (uint8_t) (60 + i % 12), 100 });
            take.push_back ({ 0.6 + i * 0.5, 0x80, (uint8_t) (60 + i % 12), 0 });
        }

        take.push_back ({ 9.0, 0x90, 70, 5 });     // a ghost
        take.push_back ({ 9.5, 0x80, 70, 0 });
        return take;
    }

    static juce::Array<juce::File> savedFiles()
    {
        // The pattern takes any name, so a leftover partial file would be counted too.
        return takeFolder().findChildFiles (juce::File::findFiles, false, "*");
    }

    // juce::Time counts months from 0, so 2 is March. The last argument makes it local time, which
    // keeps the expected name the same in every time zone.
    const juce::Time when { 2026, 2, 3, 21, 5, 9, 0, true };    // 3 March 2026, 21:05:09
};

TEST_F (TakeFileTest, NamesAndSettings)
{
    EXPECT_EQ (takeFileName (when), "Take 2026-03-03 21-05-09.mid");
    EXPECT_EQ (takeFolder(), platform::userMusicFolder().getChildFile ("Skerrow MIDI"));
    // Half the analysis window plus the extra milliseconds: 256 / 24000 + 0.035 is about 0.0457 s,
    // and with the longer window about 0.0563 s.
    EXPECT_DOUBLE_EQ (takeLatencySeconds (true, 24000.0, 35.0), 512 * 0.5 / 24000 + 0.035);
    EXPECT_DOUBLE_EQ (takeLatencySeconds (false, 24000.0, 35.0), 1024 * 0.5 / 24000 + 0.035);

    const int grids[][2] = { { 0, 0 }, { 1, 8 }, { 2, 16 }, { 3, 32 } };

    for (auto& g : grids)
        EXPECT_EQ (takeGridDivisions (g[0]), g[1]);
}

TEST_F (TakeFileTest, EmptyTakeWritesNothing)
{
    const auto r = saveTakeFile ({}, 0.05, 120.0, 0, when);
    EXPECT_EQ (r.status, "Record a take first (REC, sing, STOP).");
    EXPECT_EQ (r.file, juce::File());
    EXPECT_TRUE (savedFiles().isEmpty());
}

TEST_F (TakeFileTest, SavedFileParsesWithTheStatusNoteCount)
{
    const auto r = saveTakeFile (someNotes (5), 0.05, 100.0, 16, when);

    EXPECT_EQ (r.status, "Saved 5 notes (1 ghost notes removed). Drag it into your DAW.");
    ASSERT_TRUE (r.file.existsAsFile());
    EXPECT_EQ (r.file.getFileName(), "Take 2026-03-03 21-05-09.mid");
    EXPECT_EQ (r.file.getParentDirectory(), takeFolder());

    juce::FileInputStream in (r.file);
    juce::MidiFile midi;
    int type = -1;
    ASSERT_TRUE (midi.readFrom (in, false, &type));
    EXPECT_EQ (type, 1);
    ASSERT_EQ (midi.getNumTracks(), 1);
    EXPECT_EQ (midi.getTimeFormat(), 960);

    const auto& track = *midi.getTrack (0);
    ASSERT_GT (track.getNumEvents(), 0);
    const auto& first = track.getEventPointer (0)->message;
    EXPECT_TRUE (first.isTempoMetaEvent());
    EXPECT_EQ (first.getTimeStamp(), 0.0);
    // 100 BPM is 0.6 s per quarter note. MIDI stores it as whole microseconds, hence the tolerance
    // of one.
    EXPECT_NEAR (first.getTempoSecondsPerQuarterNote(), 0.6, 1.0e-6);

    int noteOns = 0;

    for (const auto* h : track)
        noteOns += h->message.isNoteOn() ? 1 : 0;

    // Ties the reported count to the note-ons really in the file.
    EXPECT_EQ (noteOns, r.keptNotes);
    EXPECT_EQ (noteOns, 5);
}

TEST_F (TakeFileTest, TwoSavesInOneSecondWriteTwoFiles)
{
    const auto take = someNotes (3);
    const auto a = saveTakeFile (take, 0.0, 120.0, 0, when);
    const auto b = saveTakeFile (take, 0.0, 120.0, 8, when);

    ASSERT_TRUE (a.file.existsAsFile());
    ASSERT_TRUE (b.file.existsAsFile());
    EXPECT_NE (a.file, b.file);
    EXPECT_EQ (savedFiles().size(), 2);

    // The first file is still a whole file of its own, not the two appended.
    juce::FileInputStream in (a.file);
    juce::MidiFile midi;
    ASSERT_TRUE (midi.readFrom (in, false));
    EXPECT_EQ (midi.getNumTracks(), 1);
    // The two grids give different ticks, but every gap between events still takes two bytes, so
    // whole files have equal sizes; an appended one would be larger.
    EXPECT_EQ (a.file.getSize(), b.file.getSize());
}

TEST_F (TakeFileTest, AFreshHomeGetsItsMusicAndTakeFolders)
{
   #if JUCE_WINDOWS
    GTEST_SKIP() << "My Music is the shell's; only other systems make the music folder";
   #else
    const struct
    {
        const char* userDirs;   // or nullptr for a home without the desktop's folder list
        const char* folder;     // where the takes go, below the home folder
    } cases[] = {
        { nullptr, "Music/Skerrow MIDI" },
        { "XDG_MUSIC_DIR=\"$HOME/Audio/Music\"\n", "Audio/Music/Skerrow MIDI" },
    };

    for (auto& c : cases)
    {
        test::ScopedUserHome user;

        // The list must be in place before the save, which looks up the music folder.
        if (c.userDirs != nullptr)
            test::ScopedUserHome::writeUserDirs (user.home().getChildFile (".config"), c.userDirs);

        const auto r = saveTakeFile (someNotes (2), 0.0, 120.0, 0, when);
        EXPECT_EQ (r.status, "Saved 2 notes (1 ghost notes removed). Drag it into your DAW.");
        EXPECT_EQ (r.file, user.home().getChildFile (c.folder).getChildFile ("Take 2026-03-03 21-05-09.mid"));
        EXPECT_TRUE (r.file.existsAsFile());
    }
   #endif
}

TEST_F (TakeFileTest, PlainFileWhereTheFolderShouldBe)
{
    // The plain file needs its parent folder, which may not exist yet.
    ASSERT_TRUE (platform::userMusicFolder().createDirectory());
    ASSERT_TRUE (takeFolder().replaceWithText ("not a folder"));

    const auto r = saveTakeFile (someNotes (2), 0.0, 120.0, 0, when);
    EXPECT_EQ (r.status, "Couldn't save to Music/Skerrow MIDI.");
    EXPECT_EQ (r.file, juce::File());
    // The file in the way must keep its contents; the save may not replace it.
    EXPECT_EQ (takeFolder().loadFileAsString(), "not a folder");
}

TEST_F (TakeFileTest, AShortWriteIsAFailureAndLeavesNoFile)
{
   #if ! JUCE_LINUX
    GTEST_SKIP() << "the short write is made with a file-size limit, which only Linux has";
   #else
    // Let the file system refuse everything past 64 bytes.
    rlimit old {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &old), 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it makes
    // the write fail with an error instead, so this has to come before the limit is lowered.
    auto oldHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered, so the process may raise it again afterwards without special
    // rights.
    small.rlim_cur = 64;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &small), 0);

    const auto r = saveTakeFile (someNotes (40), 0.0, 120.0, 0, when);

    // The limit holds for every file the process writes, so it is lifted before the checks, with
    // the signal still ignored until then.
    setrlimit (RLIMIT_FSIZE, &old);
    std::signal (SIGXFSZ, oldHandler);

    EXPECT_EQ (r.status, "Couldn't save to Music/Skerrow MIDI.");
    EXPECT_EQ (r.file, juce::File());
    EXPECT_TRUE (savedFiles().isEmpty());
   #endif
}

} // namespace
} // namespace skerrow
