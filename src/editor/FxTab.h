#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace skerrow
{
class Processor;
}

namespace skerrow::ui
{

/** The FX page. */
class FxTab  : public juce::Component
{
public:
    explicit FxTab (Processor& p);
    ~FxTab() override;

private:
    Processor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxTab)
};

} // namespace skerrow::ui
