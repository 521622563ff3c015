#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
    // JUCE's own message-loop step (one message or one file-descriptor callback);
    // the tests own the message thread and have no dispatch loop running.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace skerrow::test
{

/** Runs the message loop on the calling (message) thread until done() is true or
    timeoutMs have passed; returns done().
*/
inline bool pumpMessagesUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! done() && juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);

    return done();
}

/** Runs the message loop for a fixed time, for checks that something does not happen. */
inline void pumpMessagesFor (int milliseconds)
{
    pumpMessagesUntil ([] { return false; }, milliseconds);
}

} // namespace skerrow::test
