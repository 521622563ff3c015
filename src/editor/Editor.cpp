/*
 * Paints the editor in stacked passes: paint() lays down the circuit board and its glow, then the
 * cached header picture, the children draw themselves, and paintOverChildren() adds faint rays and
 * the focus ring. A timer advances the glow phase and watches for program changes, asking for
 * repaints of small areas where it can. Board drawing is left out wherever an opaque card covers
 * it. The header's cached picture contains shownProgramName, so the two must change together.
 */
#include "Editor.h"

#include "core/Processor.h"
#include "editor/PaintHelpers.h"
#include "editor/Palette.h"
#include "editor/TasteTest.h"
#include "editor/TovelLook.h"
#include "kit/KitFonts.h"
#include "kit/KitImages.h"
#include "platform/PlatformFolders.h"
#include "platform/PlatformFonts.h"

#include <cmath>

namespace skerrow::ui
{

namespace
{
    // The header card painted by paintFrameLayer() starts at y 4 and is 70 px high, so the pages
    // begin exactly at its lower edge, 4 + 70 = 74.
    constexpr int headerHeight = 74;
    // Must not be 0, which JUCE reads as "no group". Buttons of one parent that share the number
    // switch each other off.
    constexpr int tabRadioGroup = 369;

    // The glow phase wraps here (68 minutes at 12 ticks a second): small enough
    // that a float still steps it evenly, so the dots neither stutter nor freeze
    // however long the window stays open; the dots jump once per wrap.
    constexpr float phaseWrap = 4096.0f;

    const juce::Image& headerLogo()
    {
        // Looked up on the first call and kept for every editor of the process; a null result
        // would be kept as well.
        static const juce::Image image = morvel::findKitImage ("knob_skerrow-midi_128.png");
        return image;
    }

    const juce::Image& headerBadge()
    {
        static const juce::Image image = morvel::findKitImage ("morvel_badge_128.png");
        return image;
    }

    void drawFitted (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area)
    {
        if (image.isNull())
            return;

        // drawImage() uses the opacity left in the context, so a translucent colour set by an
        // earlier step would fade the picture.
        g.setOpacity (1.0f);
        g.drawImage (image, area, juce::RectanglePlacement::centred);
    }
}

//==============================================================================
Editor::Editor (Processor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      voiceTab (p),
      samplerTab (p),
      fxTab (p),
      boardTab (p),
      stationTab (p)
{
    platform::ensureSystemFonts();
    setLookAndFeel (&getTovelLook());

    // The position of a caption is its page index, so this order has to match the cases in
    // getPage().
    static const char* const captions[] { "VOICE", "SAMPLER", "FX", "BOARD", "STATION" };

    for (int i = 0; i < numPages; ++i)
    {
        auto* b = tabButtons.add (new juce::TextButton (captions[i]));
        b->setColour (juce::TextButton::buttonColourId, i < 4 ? accentColours[i] : Palette::hotPink);
        // Within a radio group a click on the tab that is already lit leaves it lit, so one tab
        // stays on.
        b->setClickingTogglesState (true);
        b->setRadioGroupId (tabRadioGroup);
        b->onClick = [this, i] { tabButtonClicked (i); };
        addAndMakeVisible (b);
    }

    // Added hidden; setTab() below makes the first one visible.
    for (int i = 0; i < numPages; ++i)
        addChildComponent (getPage (i));

    for (auto* b : { &prevButton, &nextButton })
    {
        addAndMakeVisible (b);
        b->setColour (juce::TextButton::buttonColourId, Palette::periwinkle);
    }

    prevButton.setTooltip ("Previous preset");
    nextButton.setTooltip ("Next preset");
    prevButton.onClick = [this] { showPreviousPreset(); };
    nextButton.onClick = [this] { showNextPreset(); };

    voiceTab.tasteTestButton.onClick = [this] { openTasteTest(); };

    // Only lights the button: without a notification its onClick does not run, so the page is
    // chosen by the explicit setTab() that follows.
    tabButtons[0]->setToggleState (true, juce::dontSendNotification);
    setTab (0);
    setWantsKeyboardFocus (false);

    // Calls resized() at once, which walks tabButtons. Placed before the loops above, it would
    // leave the tabs without bounds.
    setSize (1000, 720);

    // The circuit board fills every pixel, so nothing behind the editor needs painting.
    setOpaque (true);
    shownProgramName = processor.getProgramName (processor.getCurrentProgram());
    dotsShown = platform::isClientAreaAnimationEnabled();

    // The ring must follow focus moves between children, which no Component
    // callback of the editor reports.
    juce::Desktop::getInstance().addFocusChangeListener (this);

    // 83 ms per tick with animation on, 250 ms with it off. The slow timer is still needed,
    // because the ticks also notice a program changed by the host.
    startTimer (platform::isClientAreaAnimationEnabled() ? 1000 / 12 : 1000 / 4);
}

Editor::~Editor()
{
    // The desktop keeps a plain pointer to its listeners; left registered, the next focus change
    // would call into a destroyed editor.
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    setLookAndFeel (nullptr);
}

//==============================================================================
juce::Component& Editor::getPage (int index) noexcept
{
    // A reference has to come back for every index, so 0 and anything outside 1 to 4 give the
    // voice page.
    switch (index)
    {
        case 1:  return samplerTab;
        case 2:  return fxTab;
        case 3:  return boardTab;
        case 4:  return stationTab;
        default: return voiceTab;
    }
}

void Editor::setTab (int index)
{
    // The tab buttons are not touched: setTab (2) called directly shows the FX page while the lit
    // tab stays as it was. An index outside 0 to 4 hides all the pages.
    for (int i = 0; i < numPages; ++i)
        getPage (i).setVisible (i == index);

    if (index == 3)
        boardTab.rebuild();
}

void Editor::tabButtonClicked (int index)
{
    setTab (index);
}

void Editor::showPreviousPreset()
{
    // Adding numPrograms - 1 steps back without going negative. From program 0 it wraps to the
    // last one, where 0 - 1 would leave -1 after the % operator.
    processor.setCurrentProgram ((processor.getCurrentProgram() + Processor::numPrograms - 1) % Processor::numPrograms);
    refreshProgramName();
    repaint();
}

void Editor::showNextPreset()
{
    processor.setCurrentProgram ((processor.getCurrentProgram() + 1) % Processor::numPrograms);
    refreshProgramName();
    repaint();
}

void Editor::refreshProgramName()
{
    // A host may change the program too, so the name is compared, not only set on the arrows.
    auto name = processor.getProgramName (processor.getCurrentProgram());

    if (name == shownProgramName)
        return;

    // Stored before the repaint, since paintFrameLayer() draws this copy. The whole layer is
    // marked stale, but only the name's rectangle has to reach the screen.
    shownProgramName = std::move (name);
    frameLayer.invalidate();
    repaint (programNameArea);
}

//==============================================================================
void Editor::openTasteTest()
{
    auto test = std::make_unique<TasteTest> (processor);
    test->onClose = [this] { closeOverlay(); };

    // Replacing the pointer deletes an overlay that is still open. After the move `test` is null,
    // which is why onClose is set first.
    overlay = std::move (test);
    addAndMakeVisible (*overlay);
    overlay->setBounds (getLocalBounds());
    // Comes last because JUCE gives focus only to a component that is showing.
    overlay->grabKeyboardFocus();
}

void Editor::closeOverlay()
{
    // The SafePointer becomes null if the editor is deleted before the message arrives. The
    // message removes whatever overlay is in the slot by then, and a second request finds the slot
    // empty and changes nothing.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<Editor> (this)]
    {
        if (auto* editor = safe.getComponent())
            editor->closeOverlayNow();
    });
}

void Editor::closeOverlayNow()
{
    overlay.reset();
    repaint();
}

//==============================================================================
void Editor::resized()
{
    const auto w = getWidth(), h = getHeight();

    // 79 px per tab and a 4 px gap while room remains; the last tab takes what is left.
    auto strip = juce::Rectangle<int> (382, 14, 410, 36);

    // Four tabs with their gaps take 4 x 83 = 332 of the 410 px, which leaves 78 for the fifth;
    // removeFromLeft() hands out no more than remains.
    for (auto* b : tabButtons)
    {
        b->setBounds (strip.removeFromLeft (79));
        strip.removeFromLeft (4);
    }

    prevButton.setBounds (400, 52, 28, 22);
    nextButton.setBounds (622, 52, 28, 22);
    // Sits 2 px clear of both arrows (428 to 430, 620 to 622). The name is drawn into this
    // rectangle and repainted by it, so both uses follow a change here.
    programNameArea = { 430, 52, 190, 22 };

    // Hidden pages are sized too, so switching tabs needs no layout of the page bounds.
    for (int i = 0; i < numPages; ++i)
        getPage (i).setBounds (0, headerHeight, w, h - headerHeight);

    if (overlay != nullptr)
        overlay->setBounds (0, 0, w, h);

    frameLayer.invalidate();
    overLayer.invalidate();
}

void Editor::timerCallback()
{
    // Kept so that the dots' old places are repainted along with the new ones; otherwise each dot
    // would leave a trail.
    const auto previousPhase = phase;
    phase = std::fmod (phase + 1.0f / 12.0f, phaseWrap);

    refreshProgramName();

    // Only the travelling dots move: the rest of the picture is repainted when it changes.
    const bool animate = platform::isClientAreaAnimationEnabled();

    // When the system setting flips, one full repaint adds or removes all the dots; after that the
    // small dot areas suffice.
    if (animate != dotsShown)
    {
        dotsShown = animate;
        repaint();
    }
    else if (animate)
    {
        repaintGlowDots (previousPhase, phase);
    }
}

void Editor::repaintGlowDots (float fromPhase, float toPhase)
{
    juce::RectangleList<int> dirty;

    for (int i = 0; i < (int) background.traces.size(); ++i)
        for (const auto p : { fromPhase, toPhase })
        {
            const auto area = glowDotArea (background, i, p);

            // One pixel of margin and outward rounding catch the soft edges: a span from 10.4 to
            // 14.2 becomes 9 to 16.
            if (! area.isEmpty())
                dirty.add (area.expanded (1.0f).getSmallestIntegerContainer());
        }

    // Where a page card or the header card covers the background, a moving dot cannot show.
    dirty.subtract (opaqueCoverOverBackground());

    // Separate rectangles, because one box around dots scattered over the board could span most of
    // the window.
    for (const auto& r : dirty)
        repaint (r);
}

juce::RectangleList<int> Editor::opaqueCoverOverBackground() const
{
    auto cover = opaqueCoverOfPages();
    cover.add (frameLayer.getOpaqueArea());
    return cover;
}

juce::RectangleList<int> Editor::opaqueCoverOfPages() const
{
    juce::RectangleList<int> cover;

    // The list type is spelled out because the pages have different classes, from which no common
    // pointer type is deduced. getPage() is not const and so cannot be called here.
    for (const juce::Component* page : std::initializer_list<const juce::Component*> { &voiceTab, &samplerTab, &fxTab,
                                                                                      &boardTab, &stationTab })
        cover.add (findOpaqueCover (*page));

    if (overlay != nullptr)
        cover.add (findOpaqueCover (*overlay));

    return cover;
}

void Editor::globalFocusChanged (juce::Component*)
{
    // The callback names only the newly focused component, so everything is repainted to wipe the
    // ring from the previous one as well.
    repaint();
}

//==============================================================================
juce::Rectangle<int> Editor::footerArea (int w, int h)
{
    // One line above the bottom strip: the circuit board prints its own label there.
    return { 0, h - 28, w - 14, 14 };
}

void Editor::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();

    // Made on the first paint and again after a size change, so resizing itself builds no board.
    if (background.image.isNull() || background.image.getBounds() != getLocalBounds())
        background = makeCircuitArt (w, h);

    // Catches a change since the last tick, before the frame layer is drawn with an outdated name.
    refreshProgramName();

    // What the cards of the page and of the header hide completely is left out, so a
    // display repainting at 30 Hz costs no board, traces or rays underneath it.
    const juce::Graphics::ScopedSaveState state (g);

    for (const auto& r : opaqueCoverOfPages())
        g.excludeClipRegion (r);

    // A live display's repaint lies wholly under its page's cards.
    if (g.isClipEmpty())
        return;

    {
        // The header's opaque area is cut out for the board and glow only. The clip must be
        // restored before frameLayer draws, or the header card itself would be missing.
        const juce::Graphics::ScopedSaveState underFrame (g);

        for (const auto& r : frameLayer.getOpaqueArea())
            g.excludeClipRegion (r);

        if (! g.isClipEmpty())
        {
            drawImageInTiles (g, background.image, background.image.getBounds());
            glowLayers.draw (g, background, phase, platform::isClientAreaAnimationEnabled(), this);
        }
    }

    frameLayer.draw (g, getLocalBounds(), [this] (juce::Graphics& lg) { paintFrameLayer (lg); }, this);
}

// Runs only when the cached layer is rebuilt. Any value read here that can change needs a
// frameLayer.invalidate() where it changes, as refreshProgramName() does.
void Editor::paintFrameLayer (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();

    drawLightRays (g, getLocalBounds().toFloat(), 1.0f, true);

    drawTovelPanel (g, { 6.0f, 4.0f, (float) w - 12.0f, 70.0f }, {}, Palette::yellow);

    drawFitted (g, headerLogo(), { 10.0f, 4.0f, 60.0f, 60.0f });
    // Ends at x 376, just short of the tab strip at 382.
    drawOutlinedTitle (g, "SKERROW MIDI", { 76.0f, 10.0f, 300.0f, 44.0f }, 32.0f);

    g.setColour (Palette::lavenderGrey);
    g.setFont (morvel::boldFont (12.5f));
    g.drawText ("voice -> MIDI  -  by MORVEL", juce::Rectangle<int> (80, 48, 260, 16), juce::Justification::centredLeft, true);

    drawFitted (g, headerBadge(), { (float) w - 66.0f, 6.0f, 56.0f, 56.0f });

    g.setColour (Palette::cream);
    g.setFont (morvel::blackFont (14.0f));
    g.drawText (shownProgramName, programNameArea, juce::Justification::centred, true);

    g.setColour (Palette::lavenderGrey.withAlpha (0.8f));
    g.setFont (morvel::boldFont (10.5f));
    g.drawText ("Made with JUCE", footerArea (w, h), juce::Justification::centredRight, true);
}

void Editor::paintOverChildren (juce::Graphics& g)
{
    overLayer.draw (g, getLocalBounds(), [this] (juce::Graphics& lg)
    {
        drawLightRays (lg, getLocalBounds().toFloat(), 0.3f, false);
    }, this);

    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    // The null test must come first, as the later ones use the pointer. Focus may also lie in
    // another window or on a hidden page; isParentOf() accepts children at any depth.
    if (focused == nullptr || focused == this || ! isParentOf (focused) || ! focused->isShowing())
        return;

    // Converts from the control's own coordinates: a control at (30, 20) directly on a page is
    // ringed at (30, 94), since pages start at y 74.
    drawFocusRing (g, getLocalArea (focused, focused->getLocalBounds()));
}

} // namespace skerrow::ui
