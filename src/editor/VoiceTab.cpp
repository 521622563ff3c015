#include "VoiceTab.h"

#include "core/Processor.h"

namespace skerrow::ui
{

VoiceTab::VoiceTab (Processor& p)
    : processor (p)
{
    juce::ignoreUnused (processor);
    addAndMakeVisible (tasteTestButton);
}

VoiceTab::~VoiceTab() = default;

} // namespace skerrow::ui
