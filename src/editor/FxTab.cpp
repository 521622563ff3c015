/*
 * Builds one panel per effect kind and places the panels in the order in which the rack runs them.
 * The module array is indexed by kind and is not reordered; a move changes the rack's order, and
 * layoutModules() then reads it back and sets new bounds. Changes from elsewhere are found by a
 * timer that runs while the page is visible and compares the rack's order with shownOrder. Impulse
 * responses travel from the file chooser to the rack, and the outcome appears in the cached help
 * line.
 */
#include "FxTab.h"

#include "core/Parameters.h"
#include "core/Processor.h"
#include "editor/PaintHelpers.h"
#include "editor/Palette.h"
#include "kit/KitFonts.h"

namespace skerrow::ui
{

namespace
{
    struct KnobRow
    {
        const char* parameterId;
        const char* label;
    };

    /** Each module's knobs, by kind, in panel order. */
    const std::vector<KnobRow>& knobRows (int kind)
    {
        // The row index is the effect kind, so inserting or swapping rows gives modules the wrong
        // knobs. Built once, so the returned reference stays valid.
        static const std::vector<KnobRow> rows[numFxKinds] {
            { { "fxGain", "Gain" } },
            { { "eqLow", "Low" }, { "eqMid", "Mid" }, { "eqHigh", "High" } },
            { { "compThr", "Threshold" }, { "compRatio", "Ratio" } },
            { { "drive", "Drive" }, { "driveMix", "Mix" } },
            { { "choRate", "Rate" }, { "choDepth", "Depth" }, { "choMix", "Mix" } },
            { { "phRate", "Rate" }, { "phDepth", "Depth" }, { "phMix", "Mix" } },
            { { "dlyTime", "Time" }, { "dlyFb", "Feedback" }, { "dlyMix", "Mix" } },
            { { "rvbSize", "Size" }, { "rvbDamp", "Damping" }, { "rvbMix", "Mix" } },
            { { "convMix", "Mix" } },
            { { "tapeNoise", "Static" }, { "tapeSat", "Saturation" }, { "tapeWow", "Wow & Flutter" }, { "tapeLofi", "Lo-fi" } },
        };

        // Out-of-range kinds are clamped: -1 gives the first row, and a number past the end gives
        // the last.
        return rows[juce::jlimit (0, numFxKinds - 1, kind)];
    }

    constexpr int convolutionKind = (int) FxKind::convolution;
}

//==============================================================================
FxTab::Module::Module (int kindIndex, juce::Colour accent)
    : kind (kindIndex), colour (accent)
{
}

FxTab::Module::~Module() = default;

void FxTab::Module::paint (juce::Graphics& g)
{
    panelLayer.draw (g, getLocalBounds(), [this] (juce::Graphics& layer)
    {
        // The 2 px inset turns a 186 x 300 panel into a 182 x 296 card; jmax keeps the size from
        // going negative on a panel not yet laid out.
        drawTovelPanel (layer, juce::Rectangle<int> (2, 2, juce::jmax (0, getWidth() - 4),
                                                     juce::jmax (0, getHeight() - 4)).toFloat(),
                        {}, colour);
    }, this);
}

void FxTab::Module::resized()
{

    // 12 px of margin on each side: a 186 x 300 panel leaves w = 162 and h = 276.
    const int w = juce::jmax (0, getWidth() - 24);
    const int h = juce::jmax (0, getHeight() - 24);

    // Top row: the toggle, then "<" and ">" at the right end.
    const int a = juce::jmin (h, 36);
    // The arrows claim their width before the toggle does. With w = 162 they take 36 each and the
    // toggle gets 90; with w = 50 they take 36 and 14 and the toggle gets nothing.
    const int laterWidth = juce::jmin (w, 36);
    const int earlierWidth = juce::jmin (w - laterWidth, 36);
    laterButton.setBounds (12 + w - laterWidth, 12, laterWidth, a);
    earlierButton.setBounds (12 + w - laterWidth - earlierWidth, 12, earlierWidth, a);

    if (toggle != nullptr)
        toggle->setBounds (12, 12, w - laterWidth - earlierWidth, a);

    const int top = 12 + a;
    int rest = h - a;

    // Components start hidden and the FxTab constructor shows this button for the convolution
    // module alone, so visibility tells whether room is needed. In a 300 px high panel it takes 34
    // of the 240 px below the top row, leaving 206 for the knob.
    if (loadButton.isVisible())
    {
        const int loadHeight = juce::jmin (rest, 34);
        loadButton.setBounds (32, top + rest - loadHeight, juce::jmax (0, w - 40), loadHeight);
        rest -= loadHeight;
    }

    const int n = knobs.size();

    // With no knobs the row count below would be (0 + 1) / 2 = 0, and the cell height would divide
    // by it.
    if (n == 0)
        return;

    const int columns = n == 1 ? 1 : 2;
    // Rounds up: three knobs give (3 + 1) / 2 = 2 rows, with the last cell empty.
    const int rows = (n + columns - 1) / columns;
    const int cellWidth = w / columns;
    const int cellHeight = rest / rows;
    const int knobWidth = juce::jmin (cellWidth, 96);
    const int knobHeight = juce::jmin (cellHeight, 122);

    // Fills row by row, each knob centred in its cell. In a 186 x 300 panel with three knobs the
    // cells are 81 x 120, so the third knob lands at x 12, y 48 + 120 = 168.
    for (int i = 0; i < n; ++i)
        knobs[i]->setBounds (12 + (i % columns) * cellWidth + (cellWidth - knobWidth) / 2,
                             top + (i / columns) * cellHeight + (cellHeight - knobHeight) / 2,
                             knobWidth, knobHeight);
}

//==============================================================================
FxTab::FxTab (Processor& p)
    : processor (p)
{
    auto& state = processor.parameters;

    for (int kind = 0; kind < numFxKinds; ++kind)
    {
        const auto name = effectNames()[kind];
        const auto colour = accentColours[kind % 4];
        // Added in rising order of kind, which is what lets modules[kind] find a panel wherever it
        // stands on the page.
        auto* m = modules.add (new Module (kind, colour));

        // The parameter ID is built from the kind, so kind 3 uses "fxOn3"; renumbering the kinds
        // would tie toggles to other modules' parameters.
        m->toggle = std::make_unique<Toggle> (state, "fxOn" + juce::String (kind), name, colour);
        m->addAndMakeVisible (*m->toggle);

        for (const auto& row : knobRows (kind))
            m->addAndMakeVisible (m->knobs.add (new Knob (state, row.parameterId, row.label, colour)));

        // The buttons show only "<" and ">", so the title gives assistive tools a usable name. It
        // is set before the loop below, which copies it into the tooltip.
        m->earlierButton.setTitle ("Move " + name + " earlier");
        m->laterButton.setTitle ("Move " + name + " later");

        for (auto* arrow : { &m->earlierButton, &m->laterButton })
        {
            arrow->setColour (juce::TextButton::buttonColourId, Palette::periwinkle);
            arrow->setTooltip (arrow->getTitle());
            m->addAndMakeVisible (*arrow);
        }

        // Captures the kind, not the position: the place in the chain is looked up at each click,
        // so the handler stays right after any number of moves.
        m->earlierButton.onClick = [this, kind] { moveModule (kind, -1); };
        m->laterButton.onClick = [this, kind] { moveModule (kind, +1); };

        if (kind == convolutionKind)
        {
            m->loadButton.setButtonText ("LOAD IR");
            m->loadButton.setTitle ("Load an impulse response");
            m->loadButton.setColour (juce::TextButton::buttonColourId, Palette::mint);
            m->loadButton.onClick = [this] { chooseImpulseResponse(); };
            m->addAndMakeVisible (m->loadButton);
        }

        addAndMakeVisible (m);
    }
}

FxTab::~FxTab() = default;

void FxTab::paint (juce::Graphics& g)
{
    // Both texts share one rectangle, the help at its left and the status at its right, and both
    // are baked into the cached layer.
    helpLayer.draw (g, helpArea(), [this] (juce::Graphics& layer)
    {
        layer.setColour (Palette::lavenderGrey);
        layer.setFont (morvel::boldFont (13.0f));
        layer.drawText (helpText, helpArea(), juce::Justification::centredLeft, true);
        layer.drawText (status, helpArea(), juce::Justification::centredRight, true);
    }, this);
}

void FxTab::resized()
{
    layoutModules();
}

void FxTab::visibilityChanged()
{
    // A state or pack loaded while the page was hidden may have changed the chain.
    if (isVisible())
    {
        layoutModules();
        startTimer (orderCheckIntervalMs);
    }
    else
    {
        stopTimer();
    }
}

void FxTab::timerCallback()
{
    // Only a changed chain moves panels; the check itself reads one atomic word.
    if (processor.fxRack.getOrder() != shownOrder)
        layoutModules();
}

//==============================================================================
juce::Rectangle<int> FxTab::slotBounds (int position)
{
    // Position 7 is column 2, row 1: x = 14 + 2 x 196 = 406, y = 6 + 306 = 312. The second row
    // ends at y 612, above the help line at 618.
    return { 14 + 196 * (position % 5), 6 + 306 * (position / 5), 186, 300 };
}

void FxTab::layoutModules()
{
    // Read before the tokens on purpose: if the order changes between the two reads, shownOrder is
    // the older one and the next tick lays out again. The other way round, an order that was not
    // placed would count as shown.
    shownOrder = processor.fxRack.getOrder();

    juce::StringArray tokens;
    tokens.addTokens (formatFxOrder (processor.fxRack), ",", "");

    for (int i = 0; i < tokens.size(); ++i)
    {
        const int kind = tokens[i].getIntValue();

        // For the order "2,0,1" module 2 goes to slot 0, module 0 to slot 1 and module 1 to slot
        // 2. A number that names no module is skipped.
        if (auto* m = juce::isPositiveAndBelow (kind, modules.size()) ? modules[kind] : nullptr)
            m->setBounds (slotBounds (i));
    }
}

void FxTab::moveModule (int kind, int delta)
{
    juce::StringArray tokens;
    tokens.addTokens (formatFxOrder (processor.fxRack), ",", "");

    const int from = tokens.indexOf (juce::String (kind));
    const int to = from + delta;

    // Both ends need checking: a kind missing from the chain gives from = -1, and with delta +1
    // the target would be a valid-looking 0.
    if (from < 0 || ! juce::isPositiveAndBelow (to, tokens.size()))
        return;

    // In "0,1,2,3", moving kind 2 by -1 takes it from index 2 to 1 and gives "0,2,1,3". The layout
    // afterwards reads the rack again rather than these tokens, so the panels show what the rack
    // holds.
    tokens.move (from, to);
    parseFxOrder (processor.fxRack, tokens.joinIntoString (","));
    layoutModules();
}

//==============================================================================
std::unique_ptr<juce::FileChooser> FxTab::makeImpulseResponseChooser()
{
    return std::make_unique<juce::FileChooser> ("Impulse response", juce::File(), "*.wav;*.aif;*.aiff", true);
}

void FxTab::chooseImpulseResponse()
{
    // Held as a member because launchAsync() returns at once and the chooser has to live until its
    // callback. The page may be deleted meanwhile, hence the SafePointer.
    chooser = makeImpulseResponseChooser();
    const juce::Component::SafePointer<FxTab> page (this);

    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [page] (const juce::FileChooser& fileChooser)
                          {
                              if (auto* p = page.getComponent())
                                  p->loadChosenImpulseResponse (fileChooser);
                          });
}

void FxTab::loadChosenImpulseResponse (const juce::FileChooser& fileChooser)
{
    const auto file = fileChooser.getResult();

    // A cancelled dialog yields an empty File, whose path is empty.
    if (file.getFullPathName().isNotEmpty())
        loadImpulseResponseFile (file);
}

bool FxTab::loadImpulseResponseFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;

    const bool taken = processor.fxRack.loadImpulseResponse (file);

    // A file that is not taken leaves the status alone; one taken whole clears an earlier cut
    // notice.
    if (taken)
        setStatus (processor.fxRack.isImpulseResponseCut() ? cutStatus : juce::String());

    return taken;
}

void FxTab::setStatus (const juce::String& text)
{
    if (status == text)
        return;

    status = text;
    // paint() draws from the cached layer, so a repaint without this would bring back the old
    // text.
    helpLayer.invalidate();
    repaint (helpArea());
}

} // namespace skerrow::ui
