// Drives the built Windows program as a user would: start it, wait for its window,
// close the window, and read what it left in its settings file in the user's
// application data folder; and start it twice.

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "AppTestSupport.h"

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <windows.h>
#include <shlobj.h>

#include <optional>

namespace
{

using namespace skerrow::apptest;

juce::String appPath;

constexpr int windowTimeoutMs = 60000;
constexpr int exitTimeoutMs = 30000;
constexpr const wchar_t* title = L"Skerrow MIDI";
constexpr float defaultGate = -48.0f;

juce::File settingsFile()
{
    WCHAR path[MAX_PATH + 1] = {};

    if (! SHGetSpecialFolderPathW (nullptr, path, CSIDL_APPDATA, FALSE))
        return {};

    return juce::File (juce::String (path)).getChildFile ("Skerrow MIDI").getChildFile ("Skerrow MIDI.settings");
}

/** Keeps whatever settings file the account had and puts it back afterwards, so each
    test starts as on a fresh account. */
struct FreshSettings
{
    FreshSettings()
    {
        if (settingsFile().existsAsFile())
            settingsFile().moveFileTo (kept.getFile());
    }

    ~FreshSettings()
    {
        settingsFile().deleteFile();

        if (kept.getFile().existsAsFile())
            kept.getFile().moveFileTo (settingsFile());
    }

    juce::TemporaryFile kept;
};

std::unique_ptr<juce::PropertiesFile> openSettings()
{
    return skerrow::apptest::openSettings (settingsFile());
}

//==============================================================================
/** The program, started as its own process. */
class RunningApp
{
public:
    RunningApp()
    {
        STARTUPINFOW startup {};
        startup.cb = sizeof (startup);
        // CreateProcessW may write into the command line, so it gets a copy of its own.
        const auto quoted = "\"" + appPath + "\"";
        std::wstring mutableCommandLine (quoted.toWideCharPointer());

        if (CreateProcessW (nullptr, mutableCommandLine.data(), nullptr, nullptr, FALSE, 0,
                            nullptr, nullptr, &startup, &info))
            started = true;
    }

    ~RunningApp()
    {
        if (! started)
            return;

        if (WaitForSingleObject (info.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess (info.hProcess, 1);

        CloseHandle (info.hThread);
        CloseHandle (info.hProcess);
    }

    bool isStarted() const noexcept   { return started; }
    bool isRunning() const            { return started && WaitForSingleObject (info.hProcess, 0) == WAIT_TIMEOUT; }

    /** The exit code, or nothing when the program is still running after the timeout. */
    std::optional<DWORD> waitForExit (int timeoutMs) const
    {
        if (WaitForSingleObject (info.hProcess, (DWORD) timeoutMs) != WAIT_OBJECT_0)
            return {};

        DWORD code = 0;
        GetExitCodeProcess (info.hProcess, &code);
        return code;
    }

    /** The program's visible top-level window with the product's title, if it has one. */
    HWND findWindow() const
    {
        struct Search { DWORD pid; HWND found; } search { info.dwProcessId, nullptr };

        EnumWindows ([] (HWND w, LPARAM param) -> BOOL
        {
            auto& s = *reinterpret_cast<Search*> (param);
            DWORD pid = 0;
            GetWindowThreadProcessId (w, &pid);
            WCHAR text[64] = {};
            GetWindowTextW (w, text, 63);

            if (pid == s.pid && IsWindowVisible (w) && std::wstring (text) == title)
            {
                s.found = w;
                return FALSE;
            }

            return TRUE;
        }, reinterpret_cast<LPARAM> (&search));

        return search.found;
    }

    HWND waitForWindow (int timeoutMs) const
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (isRunning() && juce::Time::getMillisecondCounter() < end)
        {
            if (auto w = findWindow())
                return w;

            Sleep (50);
        }

        return nullptr;
    }

private:
    PROCESS_INFORMATION info {};
    bool started = false;
};

/** A plain window of the test's own, to hold the foreground while the program is not
    supposed to have it. */
struct ForegroundHolder
{
    ForegroundHolder()
    {
        WNDCLASSW windowClass {};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW (nullptr);
        windowClass.lpszClassName = L"SkerrowForegroundHolder";
        RegisterClassW (&windowClass);
        window = CreateWindowW (windowClass.lpszClassName, L"holder", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                0, 0, 200, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
    }

    ~ForegroundHolder()
    {
        if (window != nullptr)
            DestroyWindow (window);
    }

    void takeForeground()
    {
        SetForegroundWindow (window);
        pump();
    }

    static void pump()
    {
        MSG msg;

        while (PeekMessageW (&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage (&msg);
            DispatchMessageW (&msg);
        }
    }

    HWND window = nullptr;
};

//==============================================================================
TEST (App, AFirstRunClosedByItsWindowSavesTheStateAndLeavesTheInputUnmuted)
{
    FreshSettings fresh;
    ASSERT_NE (settingsFile(), juce::File());

    RunningApp app;
    ASSERT_TRUE (app.isStarted()) << appPath;
    const auto window = app.waitForWindow (windowTimeoutMs);
    ASSERT_NE (window, nullptr);

    // What the close button, the taskbar's Close and the end of a session all send.
    ASSERT_TRUE (PostMessageW (window, WM_CLOSE, 0, 0));
    EXPECT_EQ (app.waitForExit (exitTimeoutMs), std::optional<DWORD> (0));

    ASSERT_TRUE (settingsFile().existsAsFile()) << settingsFile().getFullPathName();
    auto settings = openSettings();

    for (auto* key : { "audioSetup", "shouldMuteInput", "filterState", "windowX", "windowY" })
        EXPECT_TRUE (settings->containsKey (key)) << key;

    EXPECT_EQ (settings->getValue ("shouldMuteInput"), "0");

    const auto gate = gateAfterLoading (settings->getValue ("filterState"), -30.0f);
    ASSERT_TRUE (gate.has_value());
    EXPECT_FLOAT_EQ (*gate, defaultGate);
}

TEST (App, ALaterStartKeepsTheSavedMuteAndState)
{
    FreshSettings fresh;
    ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
    {
        auto settings = openSettings();
        settings->setValue ("shouldMuteInput", true);
        settings->setValue ("filterState", filterStateWithGate (-30.0f));
        ASSERT_TRUE (settings->save());
    }

    RunningApp app;
    const auto window = app.waitForWindow (windowTimeoutMs);
    ASSERT_NE (window, nullptr);
    ASSERT_TRUE (PostMessageW (window, WM_CLOSE, 0, 0));
    EXPECT_EQ (app.waitForExit (exitTimeoutMs), std::optional<DWORD> (0));

    auto settings = openSettings();
    EXPECT_EQ (settings->getValue ("shouldMuteInput"), "1");

    const auto gate = gateAfterLoading (settings->getValue ("filterState"), defaultGate);
    ASSERT_TRUE (gate.has_value());
    EXPECT_FLOAT_EQ (*gate, -30.0f);
}

TEST (App, ASecondStartHandsOverToTheFirstAndQuits)
{
    FreshSettings fresh;

    RunningApp first;
    const auto window = first.waitForWindow (windowTimeoutMs);
    ASSERT_NE (window, nullptr);

    ForegroundHolder holder;
    holder.takeForeground();

    {
        RunningApp second;
        ASSERT_TRUE (second.isStarted());
        EXPECT_EQ (second.waitForExit (exitTimeoutMs), std::optional<DWORD> (0));
        EXPECT_EQ (second.findWindow(), nullptr);
    }

    // The first copy was told and came to the front.
    const auto end = juce::Time::getMillisecondCounter() + 5000;

    while (GetForegroundWindow() != window && juce::Time::getMillisecondCounter() < end)
    {
        ForegroundHolder::pump();
        Sleep (20);
    }

    EXPECT_EQ (GetForegroundWindow(), window);
    EXPECT_TRUE (first.isRunning());
    EXPECT_EQ (first.findWindow(), window);

    ASSERT_TRUE (PostMessageW (window, WM_CLOSE, 0, 0));
    EXPECT_EQ (first.waitForExit (exitTimeoutMs), std::optional<DWORD> (0));
}

} // namespace

int main (int argc, char** argv)
{
    return skerrow::apptest::runTests (argc, argv, appPath);
}
