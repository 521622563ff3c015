#include "FxTab.h"

#include "core/Processor.h"

namespace skerrow::ui
{

FxTab::FxTab (Processor& p)
    : processor (p)
{
    juce::ignoreUnused (processor);
}

FxTab::~FxTab() = default;

} // namespace skerrow::ui
