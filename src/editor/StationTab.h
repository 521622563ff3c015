#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace skerrow
{
class Processor;
}

namespace skerrow::ui
{

/** The STATION page. */
class StationTab  : public juce::Component
{
public:
    explicit StationTab (Processor& p);
    ~StationTab() override;

private:
    Processor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StationTab)
};

} // namespace skerrow::ui
