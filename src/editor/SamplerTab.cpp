#include "SamplerTab.h"

#include "core/Processor.h"

namespace skerrow::ui
{

SamplerTab::SamplerTab (Processor& p)
    : processor (p)
{
    juce::ignoreUnused (processor);
}

SamplerTab::~SamplerTab() = default;

} // namespace skerrow::ui
