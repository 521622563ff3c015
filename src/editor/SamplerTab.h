#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace skerrow
{
class Processor;
}

namespace skerrow::ui
{

/** The SAMPLER page. */
class SamplerTab  : public juce::Component
{
public:
    explicit SamplerTab (Processor& p);
    ~SamplerTab() override;

private:
    Processor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplerTab)
};

} // namespace skerrow::ui
