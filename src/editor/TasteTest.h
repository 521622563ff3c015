#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/MicProfiles.h"
#include "editor/LayerCache.h"

#include <array>
#include <functional>

namespace skerrow
{
class Processor;
}

namespace skerrow::ui
{

/** One measured step of the TASTE TEST. */
struct TasteTestStep
{
    const char* name;
    const char* instruction;
    int32_t mode;           // the voice engine's capture mode
    double seconds;
    int32_t minimumCount;
};

constexpr int numTasteTestSteps = 9;

/** Room tone, the five vowels and the three beatbox sounds, in order. */
extern const std::array<TasteTestStep, numTasteTestSteps> tasteTestSteps;

//==============================================================================
/** The TASTE TEST calibration wizard, shown by the Editor over everything.

    Each step sets the voice engine's capture mode for its time, then reads the
    measured values back into the profile being filled; SAVE stores the profile
    for the chosen microphone setup, applies it and selects that setup. Leaving
    the wizard in any way ends a capture in progress.
*/
class TasteTest  : public juce::Component,
                   private juce::Timer
{
public:
    explicit TasteTest (Processor& p);
    ~TasteTest() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Called when the wizard asks to be closed; the Editor removes it later. */
    std::function<void()> onClose;

    //==============================================================================
    /** START: measures the current step; SAVE after the last one. */
    void startOrSave();

    /** SKIP: ends any capture and moves on, keeping the profile's values for the step. */
    void skipStep();

    /** CLOSE: ends any capture and asks to be closed, saving nothing. */
    void close();

    /** One timer tick (public so tests can step the wizard with their own clock). */
    void tick()                                     { timerCallback(); }

    /** The wizard's clock in milliseconds; tests replace it. */
    std::function<double()> clock { [] { return juce::Time::getMillisecondCounterHiRes(); } };

    //==============================================================================
    int getStep() const noexcept                    { return step; }
    int getTarget() const noexcept                  { return target; }
    bool isRunning() const noexcept                 { return running; }
    float getProgress() const noexcept              { return progress; }
    const juce::String& getMessage() const noexcept { return message; }
    const MicProfile& getProfile() const noexcept   { return profile; }
    juce::Rectangle<int> getCardArea() const noexcept;
    int getNumStaticRenders() const noexcept        { return staticLayer.getNumRenders(); }

    static constexpr int timerIntervalMs = 50;

    juce::TextButton startButton { "START" }, skipButton { "SKIP" }, closeButton { "CLOSE" };

private:
    void timerCallback() override;
    void refreshButtons();
    void saveProfile();
    void finishStep();
    void paintStaticLayer (juce::Graphics&);

    Processor& processor;
    MicProfile profile;
    int step = 0;
    int target = 3;
    bool running = false;
    double stepStart = 0.0;
    float progress = 0.0f;
    juce::String message;
    LayerCache staticLayer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TasteTest)
};

} // namespace skerrow::ui
