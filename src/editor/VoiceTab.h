#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace skerrow
{
class Processor;
}

namespace skerrow::ui
{

/** The VOICE page. */
class VoiceTab  : public juce::Component
{
public:
    explicit VoiceTab (Processor& p);
    ~VoiceTab() override;

    /** Opens the TASTE TEST overlay; the Editor sets its onClick. */
    juce::TextButton tasteTestButton { "TASTE TEST" };

private:
    Processor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceTab)
};

} // namespace skerrow::ui
