#include <benchmark/benchmark.h>

#include "core/Processor.h"
#include "editor/BoardTab.h"
#include "editor/PaintHelpers.h"
#include "editor/Palette.h"
#include "editor/TasteTest.h"
#include "platform/PlatformFolders.h"

namespace
{

using namespace skerrow;

// One repaint of a page as the editor's 12 Hz timer asks for it: the page and its
// controls, with the static layer already cached.
void paintOnce (juce::Component& page, juce::Image& target)
{
    juce::Graphics g (target);
    page.paintEntireComponent (g, false);
}

void BM_BoardPageRepaint (benchmark::State& state)
{
    Processor processor;
    ui::BoardTab page (processor);
    page.setBounds (0, 0, 1000, 646);
    juce::Image target (juce::Image::ARGB, 1000, 646, true);
    paintOnce (page, target);

    for (auto _ : state)
        paintOnce (page, target);
}
BENCHMARK (BM_BoardPageRepaint)->Unit (benchmark::kMillisecond);

void BM_TasteTestRepaint (benchmark::State& state)
{
    // The wizard reads the profile file: keep it away from the real home folder.
    juce::TemporaryFile home;
    home.getFile().createDirectory();
    platform::setTestFolderRoot (home.getFile());

    Processor processor;
    ui::TasteTest wizard (processor);
    wizard.setBounds (0, 0, 1000, 720);
    wizard.startOrSave();
    juce::Image target (juce::Image::ARGB, 1000, 720, true);
    paintOnce (wizard, target);

    for (auto _ : state)
        paintOnce (wizard, target);

    wizard.close();
    platform::setTestFolderRoot ({});
    home.getFile().deleteRecursively();
}
BENCHMARK (BM_TasteTestRepaint)->Unit (benchmark::kMillisecond);

// What the cache saves on each repaint: the BOARD page's panel card painted afresh.
void BM_BoardPanelCardUncached (benchmark::State& state)
{
    juce::Image target (juce::Image::ARGB, 1000, 646, true);

    for (auto _ : state)
    {
        juce::Graphics g (target);
        ui::drawTovelPanel (g, { 14.0f, 50.0f, 972.0f, 590.0f }, {}, ui::Palette::periwinkle);
    }
}
BENCHMARK (BM_BoardPanelCardUncached)->Unit (benchmark::kMillisecond);

} // namespace
