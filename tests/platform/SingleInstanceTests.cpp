/*
 * Checks on Linux that one SingleInstance holds a name within a settings folder, and that a later
 * acquire is refused and runs the owner's callback instead. The callback arrives through the
 * message loop, so the tests pump messages before they read its counter. Destruction, a killed
 * process, other names and linked folders test when the name is free again or shared. On other
 * platforms one skipped test takes their place.
 */
#include <gtest/gtest.h>

#include "platform/SingleInstance.h"
#include "support/MessageLoopPump.h"

#if JUCE_LINUX

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using skerrow::platform::SingleInstance;
using Result = SingleInstance::Result;

// A name of its own per test process, so parallel test runs and a running copy of the
// program never meet.
juce::String uniqueName (const char* test)
{
    return "skerrow-test-" + juce::String (test) + "-" + juce::String ((int) ::getpid());
}

// Only a key for the name: never made.
const juce::File settingsFolder ("/tmp/skerrow-single-instance-test/Skerrow MIDI");

TEST (SingleInstance, ASecondAcquirerRaisesTheOwnerOnce)
{
    const auto name = uniqueName ("raise");
    int raises = 0;

    // The counter is declared before the owner because the callback holds a reference to it:
    // locals are destroyed in reverse order, so it outlives the callback.
    SingleInstance owner (name, settingsFolder, [&raises] { ++raises; });
    ASSERT_EQ (owner.acquire(), Result::owner);

    {
        int secondRaises = 0;
        SingleInstance second (name, settingsFolder, [&secondRaises] { ++secondRaises; });
        EXPECT_EQ (second.acquire(), Result::anotherInstanceRunning);

        EXPECT_TRUE (skerrow::test::pumpMessagesUntil ([&raises] { return raises > 0; }, 3000));
        // The wait above ends at the first raise, so a duplicate request would still be on its
        // way. Pumping a little longer lets it arrive and spoil the count of 1.
        skerrow::test::pumpMessagesFor (200);
        EXPECT_EQ (raises, 1);
        EXPECT_EQ (secondRaises, 0);
    }

    // Every later start is one more request.
    SingleInstance third (name, settingsFolder, {});
    EXPECT_EQ (third.acquire(), Result::anotherInstanceRunning);
    EXPECT_TRUE (skerrow::test::pumpMessagesUntil ([&raises] { return raises == 2; }, 3000));
}

TEST (SingleInstance, GivingTheNameUpLetsTheNextStartOwnIt)
{
    const auto name = uniqueName ("release");

    {
        SingleInstance first (name, settingsFolder, {});
        ASSERT_EQ (first.acquire(), Result::owner);
    }

    // The end of the inner scope has destroyed the first instance, and that alone must free the
    // name; no explicit release is called.
    SingleInstance next (name, settingsFolder, {});
    EXPECT_EQ (next.acquire(), Result::owner);
}

TEST (SingleInstance, DifferentNamesDoNotMeet)
{
    SingleInstance a (uniqueName ("a"), settingsFolder, {});
    SingleInstance b (uniqueName ("b"), settingsFolder, {});
    EXPECT_EQ (a.acquire(), Result::owner);
    EXPECT_EQ (b.acquire(), Result::owner);
}

TEST (SingleInstance, TheSettingsFolderScopesTheName)
{
    const auto name = uniqueName ("scope");
    juce::TemporaryFile tree;
    const auto real = tree.getFile().getChildFile ("home/.config");
    ASSERT_TRUE (real.createDirectory());
    // Makes "link" point at "home", so link/.config and home/.config are one folder under two
    // paths.
    ASSERT_TRUE (real.getParentDirectory().createSymbolicLink (tree.getFile().getChildFile ("link"), false));

    SingleInstance owner (name, real.getChildFile ("Skerrow MIDI"), {});
    ASSERT_EQ (owner.acquire(), Result::owner);

    // Another settings folder is another scope; the same folder reached through a link
    // (made or not yet made) is the same one.
    SingleInstance elsewhere (name, tree.getFile().getChildFile ("other/.config/Skerrow MIDI"), {});
    EXPECT_EQ (elsewhere.acquire(), Result::owner);

    // The "Skerrow MIDI" folder itself was never created, so the match has to come from resolving
    // the part of the path that exists; comparing path strings would give two scopes.
    SingleInstance throughLink (name, tree.getFile().getChildFile ("link/.config/Skerrow MIDI"), {});
    EXPECT_EQ (throughLink.acquire(), Result::anotherInstanceRunning);

    tree.getFile().deleteRecursively();
}

TEST (SingleInstance, AKilledOwnerLeavesNoLock)
{
    const auto name = uniqueName ("killed");

    int ready[2];
    // The pipe tells the parent when the child has tried to acquire, so the checks below cannot
    // run too early.
    ASSERT_EQ (::pipe (ready), 0);

    const pid_t child = ::fork();
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        ::close (ready[0]);
        SingleInstance owner (name, settingsFolder, {});
        const char status = owner.acquire() == Result::owner ? 'y' : 'n';
        [[maybe_unused]] const auto written = ::write (ready[1], &status, 1);

        for (;;)
            ::pause();   // until SIGKILL: no destructor, no clean-up of any kind
    }

    ::close (ready[1]);
    char status = 0;
    // Blocks until the child reports. The parent has closed its own write end, so a child that
    // dies first gives end of file and a failed assertion, not an endless wait.
    ASSERT_EQ (::read (ready[0], &status, 1), 1);
    ::close (ready[0]);
    ASSERT_EQ (status, 'y');

    {
        SingleInstance whileAlive (name, settingsFolder, {});
        EXPECT_EQ (whileAlive.acquire(), Result::anotherInstanceRunning);
    }

    ASSERT_EQ (::kill (child, SIGKILL), 0);
    int childStatus = 0;
    // Sending the signal does not wait for the child to end. Waiting for it here keeps the next
    // acquire from racing with the kernel's clean-up.
    ASSERT_EQ (::waitpid (child, &childStatus, 0), child);
    ASSERT_TRUE (WIFSIGNALED (childStatus));

    SingleInstance afterCrash (name, settingsFolder, {});
    EXPECT_EQ (afterCrash.acquire(), Result::owner);
}

} // namespace

#else

TEST (SingleInstance, IsALinuxStandIn)
{
    GTEST_SKIP() << "Linux only: the framework's own single-instance check does this on Windows";
}

#endif
