/*
 * Checks that isClientAreaAnimationEnabled obeys an override first, follows the Windows setting
 * where there is one, and reports on elsewhere. Both the override and the system setting outlive a
 * single test, so each test that changes one also puts it back.
 */
#include <gtest/gtest.h>

#include "platform/PlatformFolders.h"

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#endif

namespace
{
namespace platform = skerrow::platform;

// Passing -1 removes the override. Doing it in a destructor covers an early return too, so later
// tests see the system's answer again.
struct OverrideReset
{
    ~OverrideReset() { platform::setClientAreaAnimationOverride (-1); }
};

TEST (ClientAreaAnimation, AnOverrideWinsOverTheSystem)
{
    OverrideReset reset;

    platform::setClientAreaAnimationOverride (0);
    EXPECT_FALSE (platform::isClientAreaAnimationEnabled());

    platform::setClientAreaAnimationOverride (1);
    EXPECT_TRUE (platform::isClientAreaAnimationEnabled());
}

#if JUCE_WINDOWS
// Changes the setting for this session only (not saved to the profile) and puts it back.
TEST (ClientAreaAnimation, FollowsTheWindowsSetting)
{
    BOOL original = TRUE;
    ASSERT_TRUE (SystemParametersInfoW (SPI_GETCLIENTAREAANIMATION, 0, &original, 0));

    // Going through both values makes at least one step a real change, whatever the setting was
    // before.
    for (const BOOL setting : { FALSE, TRUE })
    {
        // This action takes the new value in the pointer argument itself, not through an address.
        if (! SystemParametersInfoW (SPI_SETCLIENTAREAANIMATION, 0, (PVOID) (INT_PTR) setting, 0))
            GTEST_SKIP() << "this Windows does not let the setting change";

        EXPECT_EQ (platform::isClientAreaAnimationEnabled(), setting != FALSE) << setting;
    }

    SystemParametersInfoW (SPI_SETCLIENTAREAANIMATION, 0, (PVOID) (INT_PTR) original, 0);
}
#else
TEST (ClientAreaAnimation, IsOnWhereTheDesktopHasNoSetting)
{
    EXPECT_TRUE (platform::isClientAreaAnimationEnabled());
}
#endif

} // namespace
