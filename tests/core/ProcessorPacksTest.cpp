/*
 * Takes sample instruments through capture, export to a pack folder and import, using real
 * Processor objects and real files in a temporary folder. Mostly a builds an instrument and
 * exports it, while b imports that pack or is given pack.json text written by hand, so b's state
 * afterwards shows what came through the disk. Capture, export and import return an empty string
 * on success and otherwise the text of the refusal, so the tests compare whole strings. Sample
 * maps are installed by jobs counted in pendingMapJobs, which have to reach zero before a map is
 * read or its files are deleted.
 */
#include <gtest/gtest.h>

#include "core/InstrumentPack.h"
#include "support/MessageLoopPump.h"
#include "support/ProcessorHarness.h"
#include "support/TestWavFiles.h"

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
 #include <unistd.h>
#endif

using namespace skerrow;
using namespace skerrow::test;

namespace
{

// FIFOs, symbolic links and file names such as "CON.wav" as a hostile pack or a
// foreign disk holds them. Windows can make none of them, so those cases run where
// they can be made.
#if JUCE_WINDOWS
constexpr bool canMakeFifosAndLinks = false;
#else
// Tested with a plain if, so the FIFO and link cases compile on every platform and are skipped at
// run time.
constexpr bool canMakeFifosAndLinks = true;
#endif

// True only if the FIFO was made. mkfifo fails when the name is taken, so a caller has to clear
// the path first. Opening a FIFO to read waits for a writer, so code that opened one by mistake
// would hang the test.
bool makeFifo (const juce::File& file)
{
   #if JUCE_WINDOWS
    juce::ignoreUnused (file);
    return false;
   #else
    return mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0;
   #endif
}

// The target is stored as plain text and need not exist. A relative target such as "good.wav" is
// looked up from the folder holding the link, not from the working directory.
bool makeLink (const juce::String& target, const juce::File& link)
{
   #if JUCE_WINDOWS
    juce::ignoreUnused (target, link);
    return false;
   #else
    return symlink (target.toRawUTF8(), link.getFullPathName().toRawUTF8()) == 0;
   #endif
}

// googletest builds a new fixture for each test, so neither the processors nor the folder carry
// anything from one test to the next.
class ProcessorPacks  : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // createTempFile only picks an unused name and creates nothing, so the directory has to be
        // made as a separate step.
        folder = juce::File::createTempFile ("packs");
        folder.createDirectory();
    }

    void TearDown() override
    {
        // Both processors may still have map jobs that need the sample files, so the folder goes
        // last.
        settle (a);
        settle (b);
        folder.deleteRecursively();
    }

    // Writes a mono 48 kHz file with one constant level. The frame count sets the file's size and
    // the level its content, so a test can make files of equal size that differ. It uses EXPECT
    // because ASSERT can't return from a function that gives back a value.
    juce::File wav (const juce::String& path, int frames, float level)
    {
        const auto f = folder.getChildFile (path);
        f.getParentDirectory().createDirectory();
        EXPECT_TRUE (writeFloatWav (f, 1, 48000.0, frames, [level] (int, int) { return level; }));
        return f;
    }

    // Covers two keys on either side of the root, so root 36 gives 34 to 38. Gain, tune and mode
    // are set too, so that a round trip has more than the file and keys to carry.
    static Zone zoneFor (const juce::File& file, int root)
    {
        Zone z;
        z.file = file.getFullPathName();
        z.root = root;
        z.lowKey = root - 2;
        z.highKey = root + 2;
        z.gain = -3.0f;
        z.tune = 0.25f;
        z.mode = zoneOneShot;
        return z;
    }

    // Runs the message loop while waiting instead of blocking the thread. It gives up after 5000
    // ms and reports nothing, so a job that never ends has to be caught by the caller's own
    // checks.
    static void settle (Processor& p)
    {
        pumpMessagesUntil ([&p] { return p.pendingMapJobs.load() == 0; }, 5000);
    }

    static juce::String boardXml (Processor& p)
    {
        return p.getBoard().toXmlString (juce::XmlElement::TextFormat().singleLine());
    }

    // Keeps the order and any repeats but drops the folders, so zones that point into different
    // folders can be compared by name.
    static std::vector<juce::String> fileNamesOf (const std::vector<Zone>& zones)
    {
        std::vector<juce::String> names;

        for (const auto& z : zones)
            names.push_back (juce::File (z.file).getFileName());

        return names;
    }

    Processor a, b;
    juce::File folder;
};

} // namespace

//==============================================================================
TEST_F (ProcessorPacks, CaptureWritesAStationSoundAndAddsItsZone)
{
    juce::AudioBuffer<float> sound (2, 4800);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4800; ++i)
            sound.setSample (c, i, 0.5f * (float) std::sin (0.01 * i) * (c == 0 ? 1.0f : -1.0f));

    // Without singleKey a zone reaches six keys each way and is cut to 0..127. Note 60 gives 54 to
    // 66; note 130 is first held to 127 and gives 121 to 127; note -4 becomes 0 and gives 0 to 6.
    // The order of the rows matters, since the second "Kick" must find Kick.wav already there.
    struct Case { const char* name; int note; bool singleKey; int root, low, high, mode; const char* file; };
    const Case cases[] {
        { "Kick", 36, true, 36, 36, 36, zoneOneShot, "Kick.wav" },
        { "Kick", 36, true, 36, 36, 36, zoneOneShot, "Kick2.wav" },
        { "Pad 220Hz", 60, false, 60, 54, 66, zoneSustain, "Pad 220Hz.wav" },
        { "Tape Silver", 130, false, 127, 121, 127, zoneSustain, "Tape Silver.wav" },
        { "Tape Flat", -4, false, 0, 0, 6, zoneSustain, "Tape Flat.wav" },
    };

    const auto stationFolder = stationSoundsFolder();
    ASSERT_TRUE (stationFolder.isDirectory());
    EXPECT_EQ (stationFolder.getFileName(), "Station Sounds");
    // This folder lies outside the fixture's own, so takes from an earlier run could still be in
    // it. A leftover Kick.wav would turn the first case into Kick2.wav.
    stationFolder.deleteRecursively();
    stationFolder.createDirectory();

    // No message turn between captures: each one builds on the latest requested list.
    for (const auto& c : cases)
        ASSERT_EQ (a.captureStationSound (sound, 44100.0, c.name, c.note, c.singleKey), juce::String());

    // The list is read before any message turn and already holds each capture, in the same order
    // as cases.
    const auto zones = a.getZones();
    ASSERT_EQ (zones.size(), std::size (cases));

    for (size_t i = 0; i < zones.size(); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.file);
        EXPECT_EQ (juce::File (zones[i].file), stationFolder.getChildFile (c.file));
        EXPECT_EQ (zones[i].root, c.root);
        EXPECT_EQ (zones[i].lowKey, c.low);
        EXPECT_EQ (zones[i].highKey, c.high);
        EXPECT_EQ (zones[i].mode, c.mode);
        EXPECT_EQ (zones[i].lowVel, 1);
        EXPECT_EQ (zones[i].highVel, 127);
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // createReaderFor hands over ownership of the reader, and returns null if no registered format
    // can read the file.
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (stationFolder.getChildFile ("Kick2.wav")));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->lengthInSamples, 4800);

    // getZones() shows the requested list, while the installed map follows only when its job is
    // done, so the map can't be checked before this wait.
    settle (a);
    auto map = a.sampler.getInstalledMap();
    ASSERT_NE (map, nullptr);
    ASSERT_EQ (map->zones.size(), std::size (cases));

    for (const auto& e : map->zones)
        EXPECT_NE (e.buffer, nullptr);
}

TEST_F (ProcessorPacks, CaptureRefusesABounceWithNoSamples)
{
    // Two channels but no frames: the refusal depends on the length, not on the channel count.
    const juce::AudioBuffer<float> nothing (2, 0);
    EXPECT_EQ (a.captureStationSound (nothing, 48000.0, "Tape Silver", 60, false), "Record something, then STOP first.");
    EXPECT_TRUE (a.getZones().empty());
}

//==============================================================================
TEST_F (ProcessorPacks, ExportThenImportGivesTheSameInstrument)
{
    // Two different files share the name Kick.wav, and the first of them is used by two zones, so
    // four zones need three sample files.
    const auto kick = wav ("one/Kick.wav", 1000, 0.5f);
    const auto otherKick = wav ("two/Kick.wav", 1200, 0.25f);
    const auto pad = wav ("one/pad.wav", 2000, 0.1f);
    a.setZones ({ zoneFor (kick, 36), zoneFor (pad, 60), zoneFor (otherKick, 38), zoneFor (kick, 40) });

    // The fixed seed gives the same parameter values on each run, so a failure can be repeated.
    juce::Random random (3);

    for (auto* p : a.getParameters())
        p->setValueNotifyingHost (random.nextFloat());

    parseFxOrder (a.fxRack, "9,3,1,0,2,4,5,6,7,8");
    // A copied ValueTree refers to the same data, so these edits change the tree that getBoard()
    // handed out. The CC map is derived from the board and has to be reset after them.
    auto board = a.getBoard();
    board.getChild (0).setProperty ("param", "rvbMix", nullptr);
    board.getChild (1).setProperty ("x", 222, nullptr);
    a.resetCcMapFromBoard();

    const auto destination = folder.getChildFile ("packs");
    ASSERT_EQ (a.exportPack (destination, "  Night Choir  "), juce::String());
    EXPECT_EQ (a.packName, "Night Choir");

    const auto pack = destination.getChildFile ("Night Choir.skerrow");
    // The spaces around the name are trimmed in the same way for the folder and for packName.
    EXPECT_EQ (Processor::packFolderFor (destination, "  Night Choir  "), pack);
    EXPECT_EQ (pack.getChildFile ("samples").getNumberOfChildFiles (juce::File::findFiles), 3);

    // The five left out keep the opener's own values.
    for (const auto& id : Processor::paramsLeftOutOfPacks())
        b.parameters.getParameter (id)->setValueNotifyingHost (0.0f);

    ASSERT_EQ (b.importPack (pack), juce::String());
    EXPECT_EQ (b.packName, "Night Choir");
    EXPECT_EQ (formatFxOrder (b.fxRack), "9,3,1,0,2,4,5,6,7,8");
    EXPECT_EQ (boardXml (b), boardXml (a));
    EXPECT_EQ (b.ccMapToText(), a.ccMapToText());

    const auto zonesA = a.getZones(), zonesB = b.getZones();
    ASSERT_EQ (zonesB.size(), zonesA.size());
    // The third zone finds "Kick.wav" taken by other content and gets "Kick (2).wav"; the fourth
    // has the same source as the first and shares its copy.
    EXPECT_EQ (fileNamesOf (zonesB), (std::vector<juce::String> { "Kick.wav", "pad.wav", "Kick (2).wav", "Kick.wav" }));

    for (size_t i = 0; i < zonesA.size(); ++i)
    {
        EXPECT_TRUE (juce::File (zonesB[i].file).isAChildOf (pack.getChildFile ("samples")));
        EXPECT_EQ (juce::File (zonesB[i].file).getSize(), juce::File (zonesA[i].file).getSize());
        // The paths must differ, as b plays from the pack. Putting a's path into a copy lets one
        // comparison cover all the other fields.
        auto same = zonesB[i];
        same.file = zonesA[i].file;
        EXPECT_EQ (same, zonesA[i]) << i;
    }

    for (auto* p : a.getParameters())
    {
        // getParameters() yields the base type, which has neither an ID nor a range.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        ASSERT_NE (ranged, nullptr);
        const auto id = ranged->getParameterID();
        auto* other = b.parameters.getParameter (id);

        // Random values may fall between legal steps, and the pack brings back the legal one, so
        // a's value is snapped before comparing. In a linear range of 0 to 10 with whole steps,
        // 0.537 would mean 5.37, snap to 5 and be expected as 0.5. The tolerance covers rounding
        // on the way through text.
        if (Processor::paramsLeftOutOfPacks().contains (id))
            EXPECT_EQ (other->getValue(), 0.0f) << id;
        else
            EXPECT_NEAR (other->getValue(), ranged->getNormalisableRange().convertTo0to1 (
                             ranged->getNormalisableRange().snapToLegalValue (ranged->convertFrom0to1 (ranged->getValue()))),
                         1.0e-5f) << id;
    }
}

TEST_F (ProcessorPacks, PackJsonHasItsKeysInOrderWithCrlfAndAOneLineBoard)
{
    a.setZones ({ zoneFor (wav ("Kick.wav", 1000, 0.5f), 36) });
    ASSERT_EQ (a.exportPack (folder, "Layout"), juce::String());

    // Raw bytes are loaded because reading the file as text could drop a byte-order mark before it
    // is seen. In UTF-8 that mark begins with 0xEF.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (folder.getChildFile ("Layout.skerrow/pack.json").loadFileAsData (bytes));
    const auto text = bytes.toString();
    EXPECT_NE ((juce::uint8) bytes[0], 0xEF) << "no byte-order mark";
    EXPECT_TRUE (text.contains ("\r\n"));
    // Once each CRLF pair is removed, a line feed still left must have stood alone.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));

    const auto parsed = juce::JSON::parse (text);
    auto* obj = parsed.getDynamicObject();
    ASSERT_NE (obj, nullptr);

    // A DynamicObject keeps its properties in the order they were parsed, so the joined names show
    // the order in the file.
    juce::StringArray keys;
    for (const auto& property : obj->getProperties())
        keys.add (property.name.toString());

    EXPECT_EQ (keys.joinIntoString (","), "format,version,name,zones,fxOrder,params,board");
    EXPECT_EQ (parsed["format"].toString(), "skerrow-pack");
    // The path is relative to the pack and uses a forward slash, so a pack still works after being
    // moved or carried to another system.
    EXPECT_EQ (parsed["zones"][0]["file"].toString(), "samples/Kick.wav");
    EXPECT_TRUE (parsed["board"].toString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE (parsed["board"].toString().containsAnyOf ("\r\n"));

    for (const auto& id : Processor::paramsLeftOutOfPacks())
        EXPECT_FALSE (parsed["params"].hasProperty (id)) << id;

    EXPECT_TRUE (parsed["params"].hasProperty ("glide"));
}

TEST_F (ProcessorPacks, ExportNamesAndRefusals)
{
    a.setZones ({ zoneFor (wav ("Kick.wav", 1000, 0.5f), 36) });

    // Nothing is left of either name once spaces and characters not allowed in file names are
    // gone, so both count as no name.
    EXPECT_EQ (a.exportPack (folder, "   "), "Give the instrument a name first.");
    EXPECT_EQ (a.exportPack (folder, "?*:"), "Give the instrument a name first.");

    // Eighty characters, of which the folder name keeps the first 60.
    const juce::String eighty = juce::String::repeatedString ("abcdefghij", 8);
    ASSERT_EQ (a.exportPack (folder, eighty), juce::String());
    EXPECT_TRUE (folder.getChildFile (eighty.substring (0, 60) + ".skerrow").isDirectory());

    // The page asks before an existing pack is replaced.
    EXPECT_EQ (a.exportPack (folder, eighty), Processor::packExistsText (eighty));
    // The third argument permits replacing; without it the same call returned the question text
    // and not an empty string.
    EXPECT_EQ (a.exportPack (folder, eighty, true), juce::String());

    // A plain file holds the name the folder needs, so even permission to replace doesn't help.
    const auto blocker = folder.getChildFile ("Blocked.skerrow");
    blocker.create();
    EXPECT_EQ (a.exportPack (folder, "Blocked", true), "Couldn't create Blocked.skerrow there.");

    const auto gone = wav ("gone.wav", 100, 0.1f);
    a.setZones ({ zoneFor (gone, 36) });
    // The file is deleted after the zone is set, so the gap is found at export. No pack.json may
    // be left then, or the half-made folder could pass for a pack.
    gone.deleteFile();
    EXPECT_EQ (a.exportPack (folder, "Missing"), "A sample is missing: gone.wav");
    EXPECT_FALSE (folder.getChildFile ("Missing.skerrow/pack.json").exists());

    if (canMakeFifosAndLinks)
    {
        const auto fifo = folder.getChildFile ("fifo.wav");
        // A FIFO exists on disk but isn't a regular file, so it is reported as missing and not
        // opened.
        ASSERT_TRUE (makeFifo (fifo));
        a.setZones ({ zoneFor (fifo, 36) });
        EXPECT_EQ (a.exportPack (folder, "Piped"), "A sample is missing: fifo.wav");
    }

    a.setZones ({ zoneFor (wav ("Kick.wav", 1000, 0.5f), 36) });
    // A directory in place of pack.json lets the samples be copied but makes the final write fail.
    folder.getChildFile ("Stuck.skerrow/pack.json").createDirectory();
    EXPECT_EQ (a.exportPack (folder, "Stuck", true), "Couldn't write pack.json");
    // Failed exports leave packName alone, so it still holds the name from the last one that
    // succeeded.
    EXPECT_EQ (a.packName, eighty.substring (0, 60));
}

TEST_F (ProcessorPacks, ExportReusesOnlyIdenticalSamplesAndKeepsNamesLegalAndDistinct)
{
    // Same size, other content; a name differing only in case; names Windows refuses.
    const auto kick = wav ("a/Kick.wav", 1000, 0.5f);
    // The same frame count gives the same file size, so only a comparison of the content can tell
    // these apart.
    const auto sameSize = wav ("b/Kick.wav", 1000, 0.25f);
    const auto lower = wav ("c/kick.wav", 1000, 0.125f);
    std::vector<Zone> zones { zoneFor (kick, 36), zoneFor (sameSize, 37), zoneFor (lower, 38) };
    // Names are compared without regard to case, as some file systems do. "kick.wav" therefore
    // clashes with "Kick.wav", number 2 is taken, and it gets 3.
    std::vector<juce::String> expectedNames { "Kick.wav", "Kick (2).wav", "kick (3).wav" };

    // Source files with names Windows refuses exist only on other systems.
    if (canMakeFifosAndLinks)
    {
        zones.push_back (zoneFor (wav ("d/CON.wav", 500, 0.5f), 39));
        zones.push_back (zoneFor (wav ("e/bad:na?me .wav", 500, 0.4f), 40));
        // CON is a device name on Windows and gets an underscore in front. The colon and question
        // mark are dropped, while the space before the extension stays.
        expectedNames.insert (expectedNames.end(), { "_CON.wav", "badname .wav" });
    }

    a.setZones (zones);

    ASSERT_EQ (a.exportPack (folder, "Names"), juce::String());
    const auto pack = folder.getChildFile ("Names.skerrow");
    ASSERT_EQ (b.importPack (pack), juce::String());

    EXPECT_EQ (fileNamesOf (b.getZones()), expectedNames);

    for (size_t i = 0; i < a.getZones().size(); ++i)
        EXPECT_TRUE (filesHaveSameContent (juce::File (b.getZones()[i].file), juce::File (a.getZones()[i].file))) << i;

    // A second export into the same pack copies nothing again.
    ASSERT_EQ (a.exportPack (folder, "Names", true), juce::String());
    // Each sample finds its own identical copy from the first export, so no further numbered names
    // appear.
    EXPECT_EQ (pack.getChildFile ("samples").getNumberOfChildFiles (juce::File::findFiles), (int) expectedNames.size());

    // Device names are matched in lower case too, trailing dots and control characters are
    // removed, and a name with nothing left becomes "sample".
    EXPECT_EQ (legalSampleFileName ("lpt1.wav"), "_lpt1.wav");
    EXPECT_EQ (legalSampleFileName ("take..."), "take");
    EXPECT_EQ (legalSampleFileName (juce::String ("a\tb\x01.wav")), "ab.wav");
    EXPECT_EQ (legalSampleFileName ("..."), "sample");
}

//==============================================================================
namespace
{

/** A pack folder with one good sample and a file outside it, for hostile pack.json texts. */
struct HostilePack
{
    // Writes no pack.json; each test supplies its own. The outside file is a valid WAV, so when it
    // is refused the cause is its place and not its content.
    explicit HostilePack (const juce::File& root)
        : pack (root.getChildFile ("Hostile.skerrow")), outside (root.getChildFile ("outside.wav"))
    {
        pack.getChildFile ("samples").createDirectory();
        writeFloatWav (pack.getChildFile ("samples/good.wav"), 1, 48000.0, 100, [] (int, int) { return 0.5f; });
        writeFloatWav (outside, 1, 48000.0, 100, [] (int, int) { return 0.5f; });
    }

    // Both texts go in unchecked. extra follows the closing bracket of the zones and so has to
    // begin with a comma; an empty zonesJson gives an empty list.
    void writeJson (const juce::String& zonesJson, const juce::String& extra = {})
    {
        pack.getChildFile ("pack.json").replaceWithText ("{\"format\":\"skerrow-pack\",\"name\":\"Hostile\",\"zones\":["
                                                         + zonesJson + "]" + extra + "}");
    }

    // JSON::toString adds the quotes and escapes backslashes, so the importer sees the path just
    // as the case spells it. Fields other than file and root are left to their defaults.
    static juce::String zone (const juce::String& file)
    {
        return "{\"file\":" + juce::JSON::toString (file) + ",\"root\":60}";
    }

    juce::File pack, outside;
};

} // namespace

TEST_F (ProcessorPacks, HostileZonesAreLeftOut)
{
    HostilePack h (folder);
    const auto samples = h.pack.getChildFile ("samples");
    if (canMakeFifosAndLinks)
    {
        // The first link leads out of the pack by an absolute path, the second to its neighbour in
        // samples.
        ASSERT_TRUE (makeLink (h.outside.getFullPathName(), samples.getChildFile ("out.wav")));
        ASSERT_TRUE (makeLink ("good.wav", samples.getChildFile ("in.wav")));
        ASSERT_TRUE (makeFifo (samples.getChildFile ("fifo.wav")));
    }

    samples.getChildFile ("folder.wav").createDirectory();

    struct Case { juce::String file; bool loads; bool needsFifoOrLink = false; };
    // A path is judged by where it ends up, not by how it is written. "samples/../../outside.wav"
    // climbs out of samples and then out of the pack, so it is dropped, while an absolute path to
    // good.wav loads.
    const Case cases[] {
        { "samples/good.wav", true },
        { "samples\\good.wav", true },                      // a backslash is a separator
        { "samples/./good.wav", true },
        { "samples/in.wav", true, true },                   // a link that stays inside
        { "../outside.wav", false },
        { "samples/../../outside.wav", false },
        { h.outside.getFullPathName(), false },             // absolute, outside
        { samples.getChildFile ("good.wav").getFullPathName(), true },
        { "samples/out.wav", false, true },                 // a link out of the pack
        { "samples/fifo.wav", false, true },
        { "samples/folder.wav", false },
        { "samples/none.wav", false },
        { "", false },
        { "..\\outside.wav", false },
    };

    for (const auto& c : cases)
    {
        if (c.needsFifoOrLink && ! canMakeFifosAndLinks)
            continue;

        SCOPED_TRACE (c.file);
        h.writeJson (HostilePack::zone (c.file));
        // A bad zone costs only itself and the import still succeeds. As b is reused, the count
        // also shows that each import replaces the earlier zones and doesn't add to them.
        ASSERT_EQ (b.importPack (h.pack), juce::String());
        EXPECT_EQ (b.getZones().size(), c.loads ? 1u : 0u);
    }

    // Two zones naming one file both load.
    h.writeJson (HostilePack::zone ("samples/good.wav") + "," + HostilePack::zone ("samples/good.wav"));
    ASSERT_EQ (b.importPack (h.pack), juce::String());
    EXPECT_EQ (b.getZones().size(), 2u);
}

TEST_F (ProcessorPacks, HostilePackJsonIsRefusedAndChangesNothing)
{
    HostilePack h (folder);
    const auto json = h.pack.getChildFile ("pack.json");
    // The name, glide and board are recorded first, so a refused import that had already applied
    // part of a pack would show.
    b.packName = "Before";
    setPlain (b, "glide", 120.0f);
    const auto glide = b.parameters.getParameter ("glide")->getValue();
    const auto boardBefore = boardXml (b);

    const auto outsideJson = folder.getChildFile ("elsewhere.json");
    // This is a complete pack text, so the linked case can be refused only for where the link
    // leads.
    outsideJson.replaceWithText ("{\"format\":\"skerrow-pack\",\"name\":\"Linked\",\"zones\":[]}");

    // The lambdas run later, inside the loop, on a cleared path. The 100000 open brackets would
    // exhaust the stack of a parser that recursed without a limit. The 0xff byte can't occur in
    // UTF-8, so it is written as raw data, five bytes with no terminator.
    std::vector<std::pair<const char*, std::function<void()>>> cases {
        { "no pack.json", [&] { json.deleteFile(); } },
        { "broken JSON", [&] { json.replaceWithText ("{\"format\":\"skerrow-pack\",\"zones\":[{\"file\":"); } },
        { "bare nan", [&] { json.replaceWithText ("{\"format\":\"skerrow-pack\",\"params\":{\"glide\":nan}}"); } },
        { "another format", [&] { json.replaceWithText ("{\"format\":\"other\",\"name\":\"X\"}"); } },
        { "an array", [&] { json.replaceWithText ("[\"skerrow-pack\"]"); } },
        { "deep nesting", [&] { json.replaceWithText ("{\"format\":\"skerrow-pack\",\"x\":" + juce::String::repeatedString ("[", 100000) + "}"); } },
        { "invalid UTF-8", [&] { const char bad[] { '{', '"', '\xff', '"', '}' }; json.replaceWithData (bad, sizeof (bad)); } },
        { "a folder", [&] { json.createDirectory(); } },
    };

    if (canMakeFifosAndLinks)
    {
        // A failed ASSERT in here leaves only the lambda; the loop goes on and its checks still
        // run.
        cases.push_back ({ "a FIFO", [&] { ASSERT_TRUE (makeFifo (json)); } });
        cases.push_back ({ "a link out", [&] { ASSERT_TRUE (makeLink (outsideJson.getFullPathName(), json)); } });
    }

    for (const auto& [name, make] : cases)
    {
        SCOPED_TRACE (name);
        // The previous case may have left a file, folder, FIFO or link, and a FIFO or link can't
        // be made over an existing name.
        json.deleteRecursively();
        make();
        EXPECT_EQ (b.importPack (h.pack), "That folder isn't a Skerrow pack.");
        EXPECT_EQ (b.packName, "Before");
        EXPECT_EQ (b.parameters.getParameter ("glide")->getValue(), glide);
        EXPECT_EQ (boardXml (b), boardBefore);
        EXPECT_TRUE (b.getZones().empty());
    }

    json.deleteRecursively();
    // A default File has an empty path and gets the same refusal as a wrong folder.
    EXPECT_EQ (b.importPack (juce::File()), "That folder isn't a Skerrow pack.");
}

TEST_F (ProcessorPacks, OutOfRangeNumbersNeverReachAParameterOrAZone)
{
    HostilePack h (folder);
    setPlain (b, "glide", 120.0f);
    setPlain (b, "snap", 50.0f);
    const auto glide = b.parameters.getParameter ("glide")->getValue();
    const auto* snapRange = &dynamic_cast<juce::RangedAudioParameter*> (b.parameters.getParameter ("snap"))->getNormalisableRange();

    // 1e999 is too large for a double and reads as infinity, the quoted "nan" is valid JSON but
    // text, and 1e300 is finite yet beyond any integer type. "nope" names no parameter and is
    // passed over. rvbMix comes twice, and the later 0.25 wins over -5.
    h.writeJson ("{\"file\":\"samples/good.wav\",\"root\":1e999,\"lowKey\":-1e999,\"gain\":\"nan\",\"start\":1e300}",
                 ",\"params\":{\"glide\":\"nan\",\"snap\":1e999,\"rvbMix\":-5,\"nope\":1,\"rvbMix\":0.25}");
    ASSERT_EQ (b.importPack (h.pack), juce::String());

    EXPECT_EQ (b.parameters.getParameter ("glide")->getValue(), glide) << "text is not a number";
    EXPECT_EQ (b.parameters.getParameter ("snap")->getValue(), dynamic_cast<juce::RangedAudioParameter*> (
                   b.parameters.getParameter ("snap"))->convertTo0to1 (snapRange->snapToLegalValue (50.0f))) << "infinity is no value";
    EXPECT_FLOAT_EQ (dynamic_cast<juce::RangedAudioParameter*> (b.parameters.getParameter ("rvbMix"))
                         ->convertFrom0to1 (b.parameters.getParameter ("rvbMix")->getValue()), 0.25f) << "the last duplicate key";

    ASSERT_EQ (b.getZones().size(), 1u);
    const auto zone = b.getZones()[0];
    // A newly built Zone supplies the defaults, to which each unusable field falls back on its own
    // while the zone itself is kept.
    EXPECT_EQ (zone.root, Zone().root);
    EXPECT_EQ (zone.lowKey, Zone().lowKey);
    EXPECT_EQ (zone.gain, Zone().gain);
    EXPECT_GE (zone.start, 0);
}

TEST_F (ProcessorPacks, APackBoardIsTakenOnlyWhenItIsABoardAndNeverLeftEmpty)
{
    HostilePack h (folder);
    const auto defaultBoard = boardXml (b);
    const auto defaultCcMap = b.ccMapToText();

    // createCopy makes a separate tree, so b's board stays as it was until the import.
    auto custom = b.getBoard().createCopy();
    custom.getChild (0).setProperty ("param", "rvbMix", nullptr);
    custom.getChild (2).setProperty ("x", -500, nullptr);   // off the page
    const auto customText = custom.createXml()->toString (juce::XmlElement::TextFormat().singleLine());

    h.writeJson ({}, ",\"board\":" + juce::JSON::toString (customText));
    ASSERT_EQ (b.importPack (h.pack), juce::String());
    EXPECT_EQ (b.getBoard().getChild (0)["param"].toString(), "rvbMix");
    // A position off the page is corrected and doesn't cause the board to be refused.
    EXPECT_GE ((int) b.getBoard().getChild (2)["x"], 0);
    EXPECT_NE (b.ccMapToText(), defaultCcMap);
    // The custom board is the baseline from here on, so a bad board must leave the current one in
    // place and not bring back the default.
    const auto taken = boardXml (b);

    // In turn: another root element, no XML, XML cut short, and a processing instruction inside
    // the board. The import still succeeds each time and only the board is ignored.
    for (const juce::String bad : { "<OTHER/>", "not xml", "<BOARD><ITEM", "<?xml version=\"1.0\"?><BOARD><?x?></BOARD>" })
    {
        SCOPED_TRACE (bad);
        h.writeJson ({}, ",\"board\":" + juce::JSON::toString (bad));
        ASSERT_EQ (b.importPack (h.pack), juce::String());
        EXPECT_EQ (boardXml (b), taken);
    }

    // This one is a real board but has no items, so the default board and its CC map come back.
    h.writeJson ({}, ",\"board\":\"<BOARD/>\"");
    ASSERT_EQ (b.importPack (h.pack), juce::String());
    EXPECT_EQ (boardXml (b), defaultBoard);
    EXPECT_EQ (b.ccMapToText(), defaultCcMap);
}
