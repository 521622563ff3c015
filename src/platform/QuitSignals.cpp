/*
 * Carries a signal to the message thread through a pipe: the handler writes a byte, the message
 * loop sees the read end become readable, and drainPipe makes the call. The constructor has the
 * pipe and its reader ready before it installs the handlers, and the destructor restores the old
 * handlers before it closes the pipe.
 */
#include "QuitSignals.h"

#if JUCE_LINUX

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace skerrow::platform
{

namespace
{
    // The handler may only make async-signal-safe calls, so it just writes a byte into
    // a pipe whose other end the message loop watches.
    std::atomic<int> signalWriteFd { -1 };

    constexpr int signalNumbers[] = { SIGINT, SIGTERM, SIGHUP };
    // Entry i holds the action replaced for signalNumbers[i].
    struct sigaction previousActions[std::size (signalNumbers)];

    extern "C" void handleQuitSignal (int)
    {
        // write may change errno, which the interrupted code might be about to read.
        const auto savedErrno = errno;
        const int fd = signalWriteFd.load();

        if (fd >= 0)
        {
            const char byte = 'q';
            [[maybe_unused]] const auto written = ::write (fd, &byte, 1);
        }

        errno = savedErrno;
    }
}

QuitSignals::QuitSignals (std::function<void()> onQuit)
    : onQuitRequested (std::move (onQuit))
{
    jassert (signalWriteFd.load() < 0); // only one at a time

    // Non-blocking at both ends: a full pipe cannot stall the handler, and the drain loop ends
    // once the pipe is empty.
    if (::pipe2 (pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
    {
        // Without a pipe no handler is installed, and the -1 tells the destructor there is nothing
        // to undo.
        pipeFds[0] = pipeFds[1] = -1;
        return;
    }

    signalWriteFd = pipeFds[1];
    juce::LinuxEventLoop::registerFdCallback (pipeFds[0], [this] (int) { drainPipe(); });

    struct sigaction action {};
    action.sa_handler = handleQuitSignal;
    sigemptyset (&action.sa_mask);
    // Lets many interrupted system calls resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;

    for (size_t i = 0; i < std::size (signalNumbers); ++i)
        ::sigaction (signalNumbers[i], &action, &previousActions[i]);
}

QuitSignals::~QuitSignals()
{
    if (pipeFds[0] < 0)
        return;

    for (size_t i = 0; i < std::size (signalNumbers); ++i)
        ::sigaction (signalNumbers[i], &previousActions[i], nullptr);

    signalWriteFd = -1;
    juce::LinuxEventLoop::unregisterFdCallback (pipeFds[0]);
    ::close (pipeFds[0]);
    ::close (pipeFds[1]);
}

void QuitSignals::drainPipe()
{
    char buffer[64];
    bool any = false;

    // Emptying the pipe first folds several waiting bytes into one call.
    while (::read (pipeFds[0], buffer, sizeof (buffer)) > 0)
        any = true;

    if (any && onQuitRequested != nullptr)
        onQuitRequested();
}

} // namespace skerrow::platform

#endif
