#include "TasteTest.h"

#include "core/Processor.h"

namespace skerrow::ui
{

TasteTest::TasteTest (Processor& p)
    : processor (p)
{
    juce::ignoreUnused (processor);
}

TasteTest::~TasteTest() = default;

} // namespace skerrow::ui
