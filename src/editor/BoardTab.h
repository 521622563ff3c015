#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace skerrow
{
class Processor;
}

namespace skerrow::ui
{

/** The BOARD page. */
class BoardTab  : public juce::Component
{
public:
    explicit BoardTab (Processor& p);
    ~BoardTab() override;

    /** Recreates the page's controls from the processor's BOARD tree. */
    void rebuild();

private:
    Processor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BoardTab)
};

} // namespace skerrow::ui
