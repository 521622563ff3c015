#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace skerrow
{
class Processor;
}

namespace skerrow::ui
{

/** The TASTE TEST calibration wizard, shown by the Editor over everything. */
class TasteTest  : public juce::Component
{
public:
    explicit TasteTest (Processor& p);
    ~TasteTest() override;

    /** Called when the wizard asks to be closed; the Editor removes it later. */
    std::function<void()> onClose;

private:
    Processor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TasteTest)
};

} // namespace skerrow::ui
