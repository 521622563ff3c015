// Drives the built standalone program as a user's session would: start it with an
// empty home folder, wait for its window, ask it to quit with a signal, and read what
// it left in its settings file; and start it twice.

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "AppTestSupport.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Each test makes a FreshHome, starts the program in it through RunningApp, and polls the X server
// through DesktopProbe until the window shows. Only then does it send signals or start another
// copy, and it reads the settings file only after the process has ended. FreshHome is declared
// before the RunningApp that uses it, so that destruction runs the other way round: a program
// still running is killed before its folder is deleted. The X connection is shared by all tests,
// and appPath is filled in by main before the first test runs.
extern char** environ;

namespace
{

using namespace skerrow::apptest;

// An absolute path, made so by runTests; a relative one would be looked up from the child's new
// working directory.
juce::String appPath;

constexpr int windowTimeoutMs = 60000;   // generous: sanitizer builds start slowly
constexpr int exitTimeoutMs = 30000;

//==============================================================================
/** One temporary home folder, as on a fresh account. */
struct FreshHome
{
    // The folder has to exist before a RunningApp starts, because the child changes into it and
    // its log file is created there.
    FreshHome()  { folder.getFile().createDirectory(); }
    // TemporaryFile's own destructor cannot remove a folder that still has contents.
    ~FreshHome() { folder.getFile().deleteRecursively(); }

    juce::File home() const           { return folder.getFile(); }
    juce::File configFolder() const   { return home().getChildFile (".config"); }
    juce::File settingsFile() const   { return settingsFileIn (configFolder()); }

    // Static, so that a test can also name the settings file below a configuration folder that is
    // not a home's own .config.
    static juce::File settingsFileIn (const juce::File& config)
    {
        return config.getChildFile ("Skerrow MIDI").getChildFile ("Skerrow MIDI.settings");
    }

    // Used only for its unique path; TemporaryFile does not create anything there itself.
    juce::TemporaryFile folder;
};

//==============================================================================
/** The program, started with its home pointed at a FreshHome and stderr kept in a file. */
class RunningApp
{
public:
    /** configFolder: XDG_CONFIG_HOME, the home's own .config when not given. */
    RunningApp (const FreshHome& home, const juce::String& logName, const juce::File& configFolder = {})
        : log (home.home().getChildFile (logName))
    {
        std::vector<std::string> env;

        // Both variables are dropped from the copied environment before the new values are
        // appended. With two entries of one name, the program could still pick up the real home
        // folder.
        for (char** e = environ; *e != nullptr; ++e)
        {
            const juce::String entry (*e);

            if (! entry.startsWith ("HOME=") && ! entry.startsWith ("XDG_CONFIG_HOME="))
                env.push_back (entry.toStdString());
        }

        env.push_back ("HOME=" + home.home().getFullPathName().toStdString());
        env.push_back ("XDG_CONFIG_HOME=" + (configFolder != juce::File() ? configFolder : home.configFolder())
                                                 .getFullPathName().toStdString());

        // The pointers refer into the strings of env, so they are taken only once env is complete:
        // a later push_back could move the strings and leave the pointers dangling.
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back (e.data());
        envp.push_back (nullptr);

        const auto path = appPath.toStdString();
        const auto logPath = log.getFullPathName().toStdString();
        char* argv[] = { const_cast<char*> (path.c_str()), nullptr };

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // A file that the program writes under a relative path then lands in the temporary home
        // and is deleted with it.
        posix_spawn_file_actions_addchdir_np (&actions, home.home().getFullPathName().toRawUTF8());

        // On failure the content of pid is unspecified, so it is set back to -1, which the tests
        // and the destructor take as "never started".
        if (posix_spawn (&pid, path.c_str(), &actions, nullptr, argv, envp.data()) != 0)
            pid = -1;

        posix_spawn_file_actions_destroy (&actions);
    }

    ~RunningApp()
    {
        // Reached with a live process when a failed ASSERT leaves a test early. The pid check
        // matters, since kill with -1 would signal every process the user may signal. Once
        // exitStatus is set the process has been reaped, and its number may belong to another one.
        if (pid > 0 && ! exitStatus.has_value())
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }
    }

    pid_t getPid() const { return pid; }

    /** Waits for the process to end; returns its wait status, or nothing on timeout. */
    std::optional<int> waitForExit (int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        // A process can be reaped only once, so the status is kept and a second call returns it at
        // once.
        while (! exitStatus.has_value())
        {
            int status = 0;

            // With WNOHANG, waitpid returns 0 while the program still runs, and the loop goes on
            // to the deadline check.
            if (::waitpid (pid, &status, WNOHANG) == pid)
                exitStatus = status;
            else if (juce::Time::getMillisecondCounter() > end)
                break;
            else
                juce::Thread::sleep (10);
        }

        return exitStatus;
    }

    juce::String readLog() const    { return log.loadFileAsString(); }

private:
    juce::File log;
    pid_t pid = -1;
    std::optional<int> exitStatus;
};

//==============================================================================
/** The X display the tests run on (xvfb-run provides one). One connection serves the
    whole run: an X server with no clients left resets itself and refuses connections
    for a moment, which would make the next test fail for no reason of its own.
*/
class DesktopProbe
{
public:
    DesktopProbe() : display (connection()) {}

    bool isOpen() const { return display != nullptr; }

    /** True when a viewable top-level window of the process carries the title. */
    bool hasWindow (pid_t pid, const char* title)
    {
        return findIn (DefaultRootWindow (display), pid, title);
    }

    bool waitForWindow (pid_t pid, const char* title, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! hasWindow (pid, title))
        {
            // A program that died before showing its window will never show it.
            if (juce::Time::getMillisecondCounter() > end || ::kill (pid, 0) != 0 || isZombie (pid))
                return false;

            juce::Thread::sleep (50);
        }

        return true;
    }

private:
    static bool isZombie (pid_t pid)
    {
        // A child that has ended but was not yet reaped still answers kill (pid, 0), so its state
        // is read from /proc. The state letter follows the program name in parentheses, and that
        // name may itself contain one: "12 (a) b) Z 1" gives "Z 1", hence the search for the last
        // ")".
        const auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();
        const auto afterName = stat.fromLastOccurrenceOf (")", false, false).trim();
        return afterName.startsWithChar ('Z');
    }

    static ::Display* connection()
    {
        // Runs once per process: up to 50 attempts, 100 ms apart, so about five seconds. A null
        // result is kept too, and each later test then fails its isOpen check without waiting
        // again.
        static ::Display* shared = []
        {
            ::Display* d = nullptr;

            for (int attempt = 0; attempt < 50 && d == nullptr; ++attempt)
                if ((d = XOpenDisplay (nullptr)) == nullptr)
                    juce::Thread::sleep (100);

            return d;
        }();

        return shared;
    }

    std::optional<long> windowPid (Window w)
    {
        // True means "only if it exists": when no client has ever created the atom, no window can
        // carry the property.
        const Atom pidAtom = XInternAtom (display, "_NET_WM_PID", True);

        if (pidAtom == None)
            return {};

        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        std::optional<long> result;

        // Xlib hands over items of format 32 as C longs, even where a long has 64 bits, which is
        // why the value is read through a long pointer.
        if (XGetWindowProperty (display, w, pidAtom, 0, 1, False, XA_CARDINAL,
                                &type, &format, &count, &remaining, &data) == Success
            && data != nullptr && count == 1 && format == 32)
            result = *reinterpret_cast<long*> (data);

        if (data != nullptr)
            XFree (data);

        return result;
    }

    bool matches (Window w, pid_t pid, const char* title)
    {
        XWindowAttributes attributes {};

        // IsViewable requires all ancestors to be mapped as well, so a window inside a hidden
        // frame does not count.
        if (XGetWindowAttributes (display, w, &attributes) == 0 || attributes.map_state != IsViewable)
            return false;

        // A window without a process id yields an empty optional, which never equals the wanted
        // one.
        if (windowPid (w) != std::optional<long> ((long) pid))
            return false;

        // JUCE stores the title as UTF8_STRING, which XFetchName does not return.
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        bool same = false;

        // The length counts 32-bit units, so up to 1024 bytes of title are read; format 8 makes
        // count a number of bytes.
        if (XGetWindowProperty (display, w, XA_WM_NAME, 0, 256, False, AnyPropertyType,
                                &type, &format, &count, &remaining, &data) == Success
            && data != nullptr && format == 8)
            same = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) count) == title;

        if (data != nullptr)
            XFree (data);

        return same;
    }

    // Searches the whole tree depth first and stops at the first match. Looking at the root's
    // direct children would not do, because a window manager may put a program's window inside a
    // frame of its own.
    bool findIn (Window parent, pid_t pid, const char* title)
    {
        Window root = 0, parentOut = 0;
        Window* children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, parent, &root, &parentOut, &children, &count) == 0)
            return false;

        bool found = false;

        for (unsigned int i = 0; i < count && ! found; ++i)
            found = matches (children[i], pid, title) || findIn (children[i], pid, title);

        if (children != nullptr)
            XFree (children);

        return found;
    }

    ::Display* display;
};

//==============================================================================
bool exitedCleanly (const std::optional<int>& status)
{
    // A process that the signal itself ended has no exit code, so a program that left SIGTERM to
    // its default action fails here, as does a timeout (empty status).
    return status.has_value() && WIFEXITED (*status) && WEXITSTATUS (*status) == 0;
}

int countOf (const juce::String& text, const juce::String& part)
{
    int n = 0;

    // The search resumes behind each match, so overlapping matches are not counted: "aa" occurs
    // twice in "aaaa".
    for (int i = text.indexOf (part); i >= 0; i = text.indexOf (i + part.length(), part))
        ++n;

    return n;
}

constexpr const char* title = "Skerrow MIDI";
constexpr float defaultGate = -48.0f;

//==============================================================================
class QuitSignal : public ::testing::TestWithParam<int> {};

TEST_P (QuitSignal, AFirstRunSavesTheStateAndLeavesTheInputUnmuted)
{
    DesktopProbe display;
    ASSERT_TRUE (display.isOpen()) << "needs an X display (run under xvfb-run -a)";

    FreshHome home;
    RunningApp app (home, "app.log");
    ASSERT_GT (app.getPid(), 0);
    ASSERT_TRUE (display.waitForWindow (app.getPid(), title, windowTimeoutMs)) << app.readLog();

    ASSERT_EQ (::kill (app.getPid(), GetParam()), 0);
    EXPECT_TRUE (exitedCleanly (app.waitForExit (exitTimeoutMs))) << app.readLog();

    ASSERT_TRUE (home.settingsFile().existsAsFile()) << app.readLog();
    auto settings = openSettings (home.settingsFile());

    for (auto* key : { "audioSetup", "shouldMuteInput", "filterState", "windowX", "windowY" })
        EXPECT_TRUE (settings->containsKey (key)) << key;

    EXPECT_EQ (settings->getValue ("shouldMuteInput"), "0");

    // The probe starts at -30 dB, away from the expected -48; if it started at -48, a state that
    // restores nothing would pass.
    const auto gate = gateAfterLoading (settings->getValue ("filterState"), -30.0f);
    ASSERT_TRUE (gate.has_value());
    EXPECT_FLOAT_EQ (*gate, defaultGate);
}

INSTANTIATE_TEST_SUITE_P (Signals, QuitSignal, ::testing::Values (SIGTERM, SIGINT, SIGHUP),
                          [] (const ::testing::TestParamInfo<int>& info)
                          {
                              return std::string (info.param == SIGINT ? "Int" : info.param == SIGTERM ? "Term" : "Hup");
                          });

TEST (App, ALaterStartKeepsTheSavedMuteAndState)
{
    DesktopProbe display;
    ASSERT_TRUE (display.isOpen());

    FreshHome home;
    ASSERT_TRUE (home.settingsFile().getParentDirectory().createDirectory());
    {
        // The scope ends before the program starts, so the test's own PropertiesFile is gone by
        // then; the result is read back below through a new one.
        auto settings = openSettings (home.settingsFile());
        settings->setValue ("shouldMuteInput", true);
        settings->setValue ("filterState", filterStateWithGate (-30.0f));
        ASSERT_TRUE (settings->save());
    }

    RunningApp app (home, "app.log");
    ASSERT_TRUE (display.waitForWindow (app.getPid(), title, windowTimeoutMs)) << app.readLog();
    ASSERT_EQ (::kill (app.getPid(), SIGTERM), 0);
    EXPECT_TRUE (exitedCleanly (app.waitForExit (exitTimeoutMs)));

    auto settings = openSettings (home.settingsFile());
    EXPECT_EQ (settings->getValue ("shouldMuteInput"), "1");

    // The start values are swapped here: the probe begins at -48 dB, so -30 can only come from the
    // saved state.
    const auto gate = gateAfterLoading (settings->getValue ("filterState"), defaultGate);
    ASSERT_TRUE (gate.has_value());
    EXPECT_FLOAT_EQ (*gate, -30.0f);
}

TEST (App, ASecondStartRaisesTheFirstAndQuits)
{
    DesktopProbe display;
    ASSERT_TRUE (display.isOpen());

    FreshHome home;
    RunningApp first (home, "first.log");
    ASSERT_TRUE (display.waitForWindow (first.getPid(), title, windowTimeoutMs)) << first.readLog();

    const juce::String raiseLine ("a second start was refused; bringing this window to the front");
    // Zero before the second start, so that the one line counted later must come from it.
    EXPECT_EQ (countOf (first.readLog(), raiseLine), 0);

    {
        RunningApp second (home, "second.log");
        // Much shorter than exitTimeoutMs, since a refused start should leave without coming up
        // fully; SingleInstance::acquire itself retries for about a second at most.
        EXPECT_TRUE (exitedCleanly (second.waitForExit (2000))) << second.readLog();
        EXPECT_FALSE (display.hasWindow (second.getPid(), title));

        // One line says why nothing opened.
        EXPECT_EQ (countOf (second.readLog(), "Skerrow MIDI is already running; its window was brought to the front.\n"), 1)
            << second.readLog();
    }

    // The second copy sends its request and quits without waiting for an answer, so the first may
    // log the line only after the second has ended.
    const auto end = juce::Time::getMillisecondCounter() + 2000;
    while (countOf (first.readLog(), raiseLine) == 0 && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (20);

    EXPECT_EQ (countOf (first.readLog(), raiseLine), 1) << first.readLog();
    EXPECT_TRUE (display.hasWindow (first.getPid(), title));

    ASSERT_EQ (::kill (first.getPid(), SIGTERM), 0);
    EXPECT_TRUE (exitedCleanly (first.waitForExit (exitTimeoutMs)));
}

TEST (App, CopiesWithSettingsFoldersOfTheirOwnRunSideBySide)
{
    DesktopProbe display;
    ASSERT_TRUE (display.isOpen());

    // One home, two settings folders (XDG_CONFIG_HOME), and a second home.
    FreshHome home, otherHome;
    // Lies inside the first home, so it is deleted along with it.
    const auto otherConfig = home.home().getChildFile ("other-config");
    RunningApp first (home, "first.log");
    RunningApp second (home, "second.log", otherConfig);
    RunningApp third (otherHome, "third.log");

    for (auto* app : { &first, &second, &third })
        ASSERT_TRUE (display.waitForWindow (app->getPid(), title, windowTimeoutMs)) << app->readLog();

    // Gives a copy that is refused or closes late the time to show it; windows and logs are
    // checked again afterwards.
    juce::Thread::sleep (500);

    for (auto* app : { &first, &second, &third })
    {
        EXPECT_TRUE (display.hasWindow (app->getPid(), title));
        EXPECT_FALSE (app->readLog().contains ("already running")) << app->readLog();
    }

    for (auto* app : { &first, &second, &third })
    {
        ASSERT_EQ (::kill (app->getPid(), SIGTERM), 0);
        EXPECT_TRUE (exitedCleanly (app->waitForExit (exitTimeoutMs))) << app->readLog();
    }

    // Each kept its settings in its own folder.
    for (auto& file : { home.settingsFile(), FreshHome::settingsFileIn (otherConfig), otherHome.settingsFile() })
        EXPECT_TRUE (openSettings (file)->containsKey ("filterState")) << file.getFullPathName();
}

} // namespace

// GoogleTest's own flags are taken out of argv first, so the program's path is the first argument
// left; without one, the run ends with code 2.
int main (int argc, char** argv)
{
    return skerrow::apptest::runTests (argc, argv, appPath);
}
