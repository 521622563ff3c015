#include "StationTab.h"

#include "core/Processor.h"

namespace skerrow::ui
{

StationTab::StationTab (Processor& p)
    : processor (p)
{
    juce::ignoreUnused (processor);
}

StationTab::~StationTab() = default;

} // namespace skerrow::ui
