#include "SingleInstance.h"

#if JUCE_LINUX

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace skerrow::platform
{

namespace
{
    constexpr char raiseRequest[] = "raise\n";

    // An abstract Unix-domain socket: it has no file, so it vanishes with the process
    // that bound it. The user id keeps users apart; peers are checked as well, since
    // abstract names are visible to every user of the machine. The settings folder
    // enters as a hash of its real path, which keeps the name short.
    struct SocketName
    {
        sockaddr_un address {};
        socklen_t length = 0;
    };

    /** The path with its links resolved, as far up as the folders exist (a settings
        folder is made only by the first save), so that two spellings of one folder meet.
    */
    juce::String realPathOf (const juce::File& folder)
    {
        juce::String missingPart;

        for (auto f = folder; f != juce::File(); f = f.getParentDirectory())
        {
            if (char* real = ::realpath (f.getFullPathName().toRawUTF8(), nullptr))
            {
                const auto resolved = juce::String::fromUTF8 (real);
                std::free (real);
                return resolved.trimCharactersAtEnd ("/") + missingPart;
            }

            if (f.isRoot())
                break;

            missingPart = "/" + f.getFileName() + missingPart;
        }

        return folder.getFullPathName();
    }

    // FNV-1a: the same name for the same folder in every build of the program.
    juce::uint64 stableHash (const juce::String& text)
    {
        juce::uint64 hash = 0xcbf29ce484222325ull;

        for (auto* p = text.toRawUTF8(); *p != 0; ++p)
            hash = (hash ^ (juce::uint8) *p) * 0x100000001b3ull;

        return hash;
    }

    juce::String scopedNameFor (const juce::String& name, const juce::File& settingsFolder)
    {
        return name + ".single-instance." + juce::String ((int) ::getuid())
                    + "." + juce::String::toHexString ((juce::int64) stableHash (realPathOf (settingsFolder)));
    }

    SocketName socketNameFor (const juce::String& name)
    {
        SocketName result;
        result.address.sun_family = AF_UNIX;

        const auto text = name.toStdString();
        const auto count = std::min (text.size(), sizeof (result.address.sun_path) - 1);

        result.address.sun_path[0] = '\0';
        std::memcpy (result.address.sun_path + 1, text.data(), count);
        result.length = (socklen_t) (offsetof (sockaddr_un, sun_path) + 1 + count);
        return result;
    }

    bool peerIsSameUser (int fd)
    {
        ucred credentials {};
        socklen_t size = sizeof (credentials);

        if (::getsockopt (fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
            return false;

        return credentials.uid == ::getuid();
    }

    bool readRequest (int fd, juce::String& request)
    {
        // The later start writes its request straight after connecting; don't wait long
        // for a peer that never does.
        pollfd p { fd, POLLIN, 0 };

        if (::poll (&p, 1, 500) <= 0)
            return false;

        char buffer[32] = {};
        const auto n = ::recv (fd, buffer, sizeof (buffer) - 1, 0);

        if (n <= 0)
            return false;

        request = juce::String (buffer, (size_t) n);
        return true;
    }
}

SingleInstance::SingleInstance (const juce::String& name, const juce::File& settingsFolder,
                                std::function<void()> onRaise)
    : scopedName (scopedNameFor (name, settingsFolder)), onRaiseRequested (std::move (onRaise))
{
}

SingleInstance::~SingleInstance()
{
    if (listenFd >= 0)
    {
        juce::LinuxEventLoop::unregisterFdCallback (listenFd);
        ::close (listenFd);
    }
}

bool SingleInstance::replacesFrameworkCheck() noexcept
{
    return true;
}

SingleInstance::Result SingleInstance::acquire()
{
    jassert (listenFd < 0);
    const auto socketName = socketNameFor (scopedName);

    // An owner that is between bind and listen, or just exiting, refuses connections
    // for a moment; retry for about a second before running without the check.
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);

        if (fd < 0)
            return Result::unavailable;

        if (::bind (fd, reinterpret_cast<const sockaddr*> (&socketName.address), socketName.length) == 0)
        {
            if (::listen (fd, 8) != 0)
            {
                ::close (fd);
                return Result::unavailable;
            }

            listenFd = fd;
            juce::LinuxEventLoop::registerFdCallback (listenFd, [this] (int) { handleConnections(); });
            return Result::owner;
        }

        const auto bindError = errno;
        ::close (fd);

        if (bindError != EADDRINUSE)
            return Result::unavailable;

        bool sameUser = true;

        if (askOwnerToRaise (sameUser))
            return sameUser ? Result::anotherInstanceRunning : Result::unavailable;

        juce::Thread::sleep (50);
    }

    return Result::unavailable;
}

bool SingleInstance::askOwnerToRaise (bool& ownerIsSameUser)
{
    const auto socketName = socketNameFor (scopedName);
    const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);

    if (fd < 0)
        return false;

    const bool connected = ::connect (fd, reinterpret_cast<const sockaddr*> (&socketName.address), socketName.length) == 0;

    // A full backlog (EAGAIN) still means a live owner; it is busy with other starts.
    const bool ownerAlive = connected || errno == EAGAIN;

    if (connected)
    {
        ownerIsSameUser = peerIsSameUser (fd);

        if (ownerIsSameUser)
            (void) ::send (fd, raiseRequest, sizeof (raiseRequest) - 1, MSG_NOSIGNAL);
    }

    ::close (fd);
    return ownerAlive;
}

void SingleInstance::handleConnections()
{
    for (;;)
    {
        const int fd = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC);

        if (fd < 0)
            return;

        juce::String request;
        const bool isRaise = peerIsSameUser (fd)
                          && readRequest (fd, request)
                          && request == raiseRequest;
        ::close (fd);

        if (isRaise && onRaiseRequested != nullptr)
            onRaiseRequested();
    }
}

} // namespace skerrow::platform

#endif
