#include "BoardTab.h"

#include "core/Processor.h"

namespace skerrow::ui
{

BoardTab::BoardTab (Processor& p)
    : processor (p)
{
    juce::ignoreUnused (processor);
}

BoardTab::~BoardTab() = default;

void BoardTab::rebuild()
{
}

} // namespace skerrow::ui
