/*
 * Raises real signals in the test process and checks that QuitSignals turns them into a callback
 * on the message thread, merges those that arrive together, and gives the old handler back when
 * destroyed. The callback runs only while messages are pumped, so the tests raise first and pump
 * afterwards. A QuitSignals object has to be alive at each raise, because the default action of
 * these signals ends the process.
 */
#include <gtest/gtest.h>

#include "platform/QuitSignals.h"
#include "support/MessageLoopPump.h"

#if JUCE_LINUX

#include <csignal>

namespace
{
using skerrow::platform::QuitSignals;

class QuitSignalsTest : public ::testing::TestWithParam<int> {};

TEST_P (QuitSignalsTest, ASignalBecomesOneCallOnTheMessageThread)
{
    const int signalNumber = GetParam();
    int calls = 0;
    bool onMessageThread = false;

    {
        QuitSignals signals ([&]
        {
            ++calls;
            onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        });

        // raise returns only after the handler has run on this thread, so a count of zero right
        // after it shows that the handler did not make the call itself.
        ASSERT_EQ (::raise (signalNumber), 0);
        EXPECT_EQ (calls, 0);   // never from inside the handler

        EXPECT_TRUE (skerrow::test::pumpMessagesUntil ([&calls] { return calls > 0; }, 3000));
        // Pumps on for a while so that a second, unwanted call would have time to arrive.
        skerrow::test::pumpMessagesFor (100);
        EXPECT_EQ (calls, 1);
        EXPECT_TRUE (onMessageThread);
    }
}

INSTANTIATE_TEST_SUITE_P (Signals, QuitSignalsTest, ::testing::Values (SIGINT, SIGTERM, SIGHUP),
                          [] (const ::testing::TestParamInfo<int>& info)
                          {
                              return std::string (info.param == SIGINT ? "Int" : info.param == SIGTERM ? "Term" : "Hup");
                          });

TEST (QuitSignals, SeveralSignalsBeforeTheLoopTurnsAreOneRequest)
{
    int calls = 0;
    QuitSignals signals ([&calls] { ++calls; });

    ::raise (SIGTERM);
    ::raise (SIGINT);
    ::raise (SIGTERM);

    // Three signals of two kinds were raised without pumping in between, so they must share one
    // call.
    EXPECT_TRUE (skerrow::test::pumpMessagesUntil ([&calls] { return calls > 0; }, 3000));
    skerrow::test::pumpMessagesFor (100);
    EXPECT_EQ (calls, 1);
}

TEST (QuitSignals, RemovingItRestoresThePreviousHandler)
{
    struct sigaction before {};
    // With a null new action, sigaction only reads the current handler and changes nothing.
    ASSERT_EQ (::sigaction (SIGHUP, nullptr, &before), 0);

    {
        // An empty callback will do, since no signal is raised while it is installed.
        QuitSignals signals ({});
        struct sigaction during {};
        ::sigaction (SIGHUP, nullptr, &during);
        EXPECT_NE (during.sa_handler, before.sa_handler);
    }

    struct sigaction after {};
    ::sigaction (SIGHUP, nullptr, &after);
    EXPECT_EQ (after.sa_handler, before.sa_handler);
}

} // namespace

#else

TEST (QuitSignals, IsALinuxStandIn)
{
    GTEST_SKIP() << "Linux only: the framework turns close requests into systemRequestedQuit on Windows";
}

#endif
