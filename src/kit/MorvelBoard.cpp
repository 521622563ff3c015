#include "MorvelBoard.h"

#include "KitFonts.h"
#include "KitImages.h"
#include "KitPaintHelpers.h"
#include "MorvelLookAndFeel.h"
#include "MorvelProcessor.h"

#include <algorithm>
#include <cmath>

namespace morvel
{

namespace
{
    const juce::Colour ink { 0xFF1B1030u };

    // Division rounded up, for example 7 knobs on 3 rows: (7 + 2) / 3 = 3 columns. A divisor of
    // zero or less gives 0.
    int ceilDiv (int a, int b) noexcept    { return b > 0 ? (a + b - 1) / b : 0; }

    int roundHalfAway (float v) noexcept
    {
        // Casting NaN, infinity or a huge float to int is undefined, so non-finite values become 0
        // and the rest are limited first. Halves move away from zero: 0.5 gives 1 and -0.5 gives
        // -1.
        return std::isfinite (v) ? (int) std::round (juce::jlimit (-1.0e6f, 1.0e6f, v)) : 0;
    }

    /** Board width for a number of rows. */
    int widthFor (const BoardLayout& layout, int groups)
    {
        // Two 20 px margins plus 12 px between neighbouring groups come to 12 * groups + 28, the
        // same spacing resized uses. With 3 columns and 1 fader in one group and 2 columns in
        // another: 52 + 278 + 148 = 478.
        auto width = 12 * groups + 28;

        for (int k = 0; k < groups; ++k)
            width += 70 * layout.columns[(size_t) k] + 60 * layout.faders[(size_t) k] + 8;

        return width;
    }
}

//==============================================================================
bool isGainType (const ParamSpec& spec)
{
    // A spec that has choices fails here whatever its name, so it is counted and placed among the
    // knobs.
    return spec.choices.isEmpty() && spec.unit == "dB"
        && (spec.name == "Gain" || spec.name == "Output" || spec.name == "Level");
}

int groupCountOf (const ProductInfo& info)
{
    // At least one group must exist even without names, because groupOf needs a valid range and
    // the per-group vectors are indexed from 0.
    return juce::jmax (1, info.groupNames.size());
}

int groupOf (const ProductInfo& info, const ParamSpec& spec)
{
    // With three groups, a spec in group 5 lands in group 2 and one in group -1 lands in group 0,
    // so the result can index the per-group vectors directly.
    return juce::jlimit (0, groupCountOf (info) - 1, spec.group);
}

BoardLayout computeBoardLayout (const ProductInfo& info)
{
    const auto groups = groupCountOf (info);
    BoardLayout layout;
    layout.knobs.assign ((size_t) groups, 0);
    layout.faders.assign ((size_t) groups, 0);
    layout.columns.assign ((size_t) groups, 0);

    // The conditional picks which vector to count in. These totals must be complete before the row
    // search below divides them into columns.
    for (const auto& spec : info.params)
        ++(isGainType (spec) ? layout.faders : layout.knobs)[(size_t) groupOf (info, spec)];

    // More rows need fewer columns. A single group of 20 knobs is 40 + 1400 + 8 = 1448 px on one
    // row, but 40 + 700 + 8 = 748 px on two, so the search stops at 2. If three rows are still too
    // wide, the three-row layout and its width are kept.
    for (int rows = 1; rows <= 3; ++rows)
    {
        layout.rows = rows;

        for (int k = 0; k < groups; ++k)
            layout.columns[(size_t) k] = ceilDiv (layout.knobs[(size_t) k], rows);

        layout.width = widthFor (layout, groups);

        if (layout.width <= 1280)
            break;
    }

    return layout;
}

//==============================================================================
MorvelBoard::MorvelBoard (MorvelProcessor& p)
    : processor (p), info (*p.info)
{
    setLookAndFeel (&getMorvelLookAndFeel());
    const auto& colours = info.colours;

    for (int i = 0; i < numShellPresets; ++i)
    {
        const auto name = info.presetNames[i];
        auto* b = presetButtons.add (new juce::TextButton (presetCaption (name)));
        b->setTooltip (name);
        b->setColour (juce::TextButton::buttonColourId, colours.accent);
        b->getProperties().set ("popIcon", i % 3);
        b->onClick = [this, i] { presetClicked (i); };
        addAndMakeVisible (b);
    }

    for (size_t s = 0; s < info.params.size(); ++s)
    {
        const auto& spec = info.params[s];
        auto* label = labels.add (new juce::Label ({}, spec.name.toUpperCase()));
        label->setFont (boldFont (11.0f));
        label->setJustificationType (juce::Justification::centred);
        label->setColour (juce::Label::textColourId, colours.text);
        addAndMakeVisible (label);

        if (spec.isStepped())
        {
            auto* toggle = toggleButtons.add (new juce::TextButton());
            toggle->setColour (juce::TextButton::buttonColourId, colours.accent2);
            toggle->onClick = [this, s] { layerToggleClicked ((int) s); };
            toggleSpecIndex.push_back ((int) s);
            sliders.add (nullptr);
            attachments.add (nullptr);
            addAndMakeVisible (toggle);
            continue;
        }

        auto* slider = sliders.add (new juce::Slider (isGainType (spec) ? juce::Slider::LinearVertical
                                                                        : juce::Slider::RotaryHorizontalVerticalDrag,
                                                      juce::Slider::TextBoxBelow));
        slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 74, 15);
        slider->setColour (juce::Slider::rotarySliderFillColourId, colours.accent);
        slider->setColour (juce::Slider::thumbColourId, juce::Colours::white);
        slider->setColour (juce::Slider::textBoxTextColourId, colours.text);
        slider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
        slider->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
        slider->setTitle (spec.name);

        if (! isGainType (spec))
            slider->getProperties().set ("knob", info.slug);

        if (auto* parameter = processor.parameters.getParameter (spec.id))
            attachments.add (new juce::SliderParameterAttachment (*parameter, *slider, processor.parameters.undoManager));
        else
            attachments.add (nullptr);

        addAndMakeVisible (slider);
    }

    twindleButton.getProperties().set ("twindle", true);
    twindleButton.getProperties().set ("progress", 0.0);
    twindleButton.setButtonText ("TWINDLE");
    twindleButton.setTooltip ("Smart scan: play your track, press, and MORVEL listens for "
                              + juce::String ((int) MorvelProcessor::captureSeconds)
                              + " s, then dials in a custom setting for it.");
    twindleButton.onClick = [this] { twindleClicked(); };
    addAndMakeVisible (twindleButton);

    screenView = makeScreenView (info.screenKind, processor, &info.colours);

    if (screenView != nullptr)
    {
        addAndMakeVisible (*screenView);

        for (int i = 0; i < 12; ++i)
            screenView->update();
    }

    layout = computeBoardLayout (info);
    const auto height = layout.rows == 1 ? 650 : layout.rows == 2 ? 700 : 780;
    setSize (juce::jmax (980, layout.width), height);

    timerCallback();
    startTimer (33);

    // Presses on the board reach mouseDown directly; presses on a control reach it
    // through this listener. The board does not listen to itself, so one press makes
    // one ripple.
    for (auto* child : getChildren())
        child->addMouseListener (this, true);
}

MorvelBoard::~MorvelBoard()
{
    // The timer callback touches the buttons and ripples cleared below, so it stops first.
    stopTimer();

    for (auto* child : getChildren())
        child->removeMouseListener (this);

    setLookAndFeel (nullptr);
    screenView.reset();
    // Attachments refer to their sliders and unregister from them when destroyed, so they must go
    // before the sliders.
    attachments.clear();
    sliders.clear();
    labels.clear();
    ripples.clear();
    toggleButtons.clear();
    presetButtons.clear();
}

juce::String MorvelBoard::presetCaption (const juce::String& programName)
{
    // "01 Warm Pad" becomes "Warm Pad"; a name without a blank gives an empty caption.
    const auto blank = programName.indexOfChar (' ');
    return blank < 0 ? juce::String() : programName.substring (blank + 1);
}

float MorvelBoard::textWidth (const juce::String& text, float size)
{
    return blackFont (size).getStringWidthFloat (text);
}

float MorvelBoard::titleWidth() const
{
    // Must use the font size at which paint draws the title, since the badge, colour wheel and
    // sparkle are placed to the right of this width.
    return textWidth (info.title, 50.0f);
}

//==============================================================================
void MorvelBoard::resized()
{
    const auto W = getWidth(), H = getHeight();
    // With seven presets and W = 980 a slot is 870 / 7 = 124 px, and the button fills 118 of it.
    const auto slot = (W - 110) / numShellPresets;

    for (int i = 0; i < presetButtons.size(); ++i)
        presetButtons[i]->setBounds (90 + i * slot + 3, 96, juce::jmax (0, slot - 6), 28);

    // The button ends at W - 260, just left of the name plate that paint starts at W - 254; the
    // badge in paint also relies on this left edge.
    twindleButton.setBounds (W - 420, 12, 160, 48);
    screenFrame = { 20, 134, juce::jmax (0, W - 40), 230 };
    inMeter = { 34, 160, 34, 182 };
    outMeter = { W - 68, 160, 34, 182 };

    if (screenView != nullptr)
        screenView->setBounds (80, 146, juce::jmax (0, W - 160), 206);

    const auto groups = groupCountOf (info);
    double natural = 0.0;

    for (int k = 0; k < groups; ++k)
        natural += 70.0 * layout.columns[(size_t) k] + 60.0 * layout.faders[(size_t) k];

    // Stretches or shrinks the 70 px columns and 60 px faders to the space between margins and
    // gaps. For natural widths 270 and 140 at W = 980, 928 px are free and the groups become 611
    // and 316 px wide. A board without parameters has nothing to scale, hence the zero case.
    const auto scale = natural > 0.0 ? (W - 40 - 12 * groups + 12) / natural : 0.0;
    groupRects.clear();
    auto x = 20;

    for (int k = 0; k < groups; ++k)
    {
        const auto w = juce::jmax (0, (int) ((70.0 * layout.columns[(size_t) k] + 60.0 * layout.faders[(size_t) k]) * scale));
        // The group starts 22 px below the screen frame and stops 34 px above the bottom, clear of
        // the footer line.
        groupRects.push_back ({ x, 386, w, juce::jmax (0, H - 420) });
        x += w + 12;
    }

    // Specs of different groups may be interleaved, so each group keeps its own count of cells
    // already used.
    std::vector<int> placedKnobs ((size_t) groups, 0), placedFaders ((size_t) groups, 0);
    // Counts toggles in spec order, the order in which the constructor added them; changing one
    // loop without the other would misplace buttons.
    int toggleIndex = 0;

    for (size_t s = 0; s < info.params.size(); ++s)
    {
        const auto& spec = info.params[s];
        const auto k = (size_t) groupOf (info, spec);
        const auto area = groupRects[k];
        const auto columns = juce::jmax (1, layout.columns[k]);
        const auto faders = layout.faders[k];
        const auto e = juce::jmax (0, area.getWidth() - 8);
        const auto knobShare = 60 * faders + 70 * layout.columns[k];
        // Splits the inner width between knobs and faders by natural size. In a 611 px group with
        // 3 columns and 1 fader, e is 603, so knobs get 603 * 210 / 270 = 469 px and the fader the
        // remaining 134.
        const auto L = knobShare > 0 ? juce::jmax (0, (int) ((double) e * 70.0 * layout.columns[k] / knobShare)) : 0;
        const auto o = juce::jmax (0, area.getHeight() - 28);
        const auto top = area.getY() + 14;

        juce::Rectangle<int> cell;

        if (isGainType (spec))
        {
            const auto cellWidth = (e - L) / juce::jmax (1, faders);
            cell = { area.getX() + L + 8 + placedFaders[k]++ * cellWidth, top, cellWidth, o };
        }
        else
        {
            const auto n = placedKnobs[k]++;
            const auto cellWidth = L / columns;
            const auto rowHeight = o / juce::jmax (1, layout.rows);
            // A group may need fewer rows than the board has. Four knobs on a three-row board take
            // 2 columns and so 2 rows; the spare row, say 110 px, is halved into a 55 px offset
            // that centres them vertically.
            const auto usedRows = ceilDiv (layout.knobs[k], columns);
            const auto offset = (juce::jmax (0, layout.rows - usedRows) * rowHeight) / 2;
            // Fills left to right, then down: with 2 columns, n = 3 is the second cell of the
            // second row.
            cell = { area.getX() + 4 + (n % columns) * cellWidth, top + offset + (n / columns) * rowHeight, cellWidth, rowHeight };
        }

        const auto labelHeight = juce::jmin (16, cell.getHeight());
        labels[(int) s]->setBounds (cell.withHeight (labelHeight));
        const auto below = cell.withTrimmedTop (labelHeight);

        if (spec.isStepped())
        {
            const auto w = juce::jmax (0, juce::jmin (84, cell.getWidth() - 6));
            toggleButtons[toggleIndex++]->setBounds (juce::Rectangle<int> (w, juce::jmin (30, below.getHeight())).withCentre (below.getCentre()));
        }
        else if (auto* slider = sliders[(int) s])
        {
            if (isGainType (spec))
            {
                const auto w = juce::jmin (70, cell.getWidth());
                slider->setBounds (below.withSizeKeepingCentre (w, below.getHeight()));
            }
            else
            {
                // The knob follows the free height, between 78 and 124 px, but does not exceed its
                // cell. With 186 px below the label it is 124 wide, with 94 px it is 78.
                const auto w = juce::jmax (0, juce::jmin (cell.getWidth(), juce::jmax (78, juce::jmin (below.getHeight() - 20, 124))));
                slider->setBounds (below.withSizeKeepingCentre (w, below.getHeight()));
            }
        }
    }
}

//==============================================================================
void MorvelBoard::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto bounds = getLocalBounds().toFloat();
    const auto& c = info.colours;
    const auto white = juce::Colours::white;

    // Restores the graphics state, including the rounded clip set next, when paint returns.
    juce::Graphics::ScopedSaveState save (g);
    clipToRoundedPanel (g, bounds, 34.0f);

    // The mask turns a hash that may be negative into 0 to 255, and the same title gives the same
    // number on each repaint.
    drawHeaderArt (g, bounds, c, info.title.hashCode() & 0xFF);
    drawStrokedText (g, info.title, { 20.0f, 6.0f, 620.0f, 62.0f }, 50.0f, c.accent2, juce::Justification::centredLeft);

    const auto tw = titleWidth();

    if (info.colourWheel)
        drawColourWheelBadge (g, { tw + 54.0f, 36.0f }, 24.0f, 0.3f);

    {
        // Looked up on the first paint and shared by all boards; a failed lookup is kept too and
        // simply leaves the badge out.
        static const auto badge = findKitImage ("morvel_badge_128.png");
        const auto x = tw + (info.colourWheel ? 60.0f : 0.0f) + 38.0f;
        // The badge takes the space left before the TWINDLE button. At W = 980 without a colour
        // wheel, a 470 px title leaves 42 px, while a 480 px title leaves 32, under the 36 px
        // minimum, so no badge is drawn.
        const auto s = juce::jmin (64.0f, W - 420.0f - 10.0f - x);

        if (s >= 36.0f && badge.isValid())
            g.drawImage (badge, { x, 34.0f - s / 2.0f, s, s }, juce::RectanglePlacement::centred);
    }

    const auto tag = info.tag.toUpperCase();
    const auto pillWidth = textWidth (tag, 12.0f) + 36.0f;
    const juce::Rectangle<float> tagPill { 22.0f, 66.0f, pillWidth, 20.0f };
    drawColourPill (g, tagPill, ink, true);
    g.setFont (blackFont (12.0f));
    g.setColour (white);
    g.drawText (tag, tagPill, juce::Justification::centred, false);

    g.setFont (blackFont (13.0f));
    g.setColour (c.text);
    // After a scan the processor's status replaces the tagline. This line lies inside the strip
    // that timerCallback repaints when the button caption changes.
    g.drawFittedText (processor.twindled ? processor.status : info.tagline,
                      juce::Rectangle<float> (pillWidth + 34.0f, 66.0f, juce::jmax (0.0f, W - pillWidth - 322.0f), 20.0f).toNearestInt(),
                      juce::Justification::centredLeft, 1, 0.8f);

    const auto gx = W - 250.0f;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFFF6FBFFu), 0.0f, 14.0f, juce::Colour (0xFF7F95B3u), 0.0f, 58.0f, false));
    g.fillRoundedRectangle (gx - 4.0f, 14.0f, 128.0f, 44.0f, 22.0f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (gx - 4.0f, 14.0f, 128.0f, 44.0f, 22.0f, 1.5f);
    drawColourPill (g, { gx, 18.0f, 120.0f, 36.0f }, juce::Colour (0xFFFF2D95u), true);
    drawSparkle (g, { gx + 114.0f, 20.0f }, 7.0f, white);
    g.setFont (blackFont (20.0f));
    g.setColour (white);
    g.drawText ("MORVEL", juce::Rectangle<float> (gx, 18.0f, 120.0f, 36.0f), juce::Justification::centred, false);
    drawSparkle (g, { tw + 20.0f + (info.colourWheel ? 66.0f : 14.0f), 18.0f }, 8.0f, white);

    g.setFont (blackFont (12.0f));
    g.setColour (c.text);
    g.drawText ("PRESETS", juce::Rectangle<float> (20.0f, 96.0f, 70.0f, 28.0f), juce::Justification::centredLeft, false);

    const auto frame = screenFrame.toFloat();
    drawChromeButton (g, frame, 18.0f);

    for (const auto& corner : { frame.getTopLeft() + juce::Point<float> (11.0f, 11.0f),
                                frame.getTopRight() + juce::Point<float> (-11.0f, 11.0f),
                                frame.getBottomLeft() + juce::Point<float> (11.0f, -11.0f),
                                frame.getBottomRight() + juce::Point<float> (-11.0f, -11.0f) })
        drawChromeBead (g, corner, 4.0f, c.accent);

    for (const auto& [meter, name] : { std::pair<juce::Rectangle<int>, const char*> { inMeter, "IN" }, { outMeter, "OUT" } })
    {
        const auto m = meter.toFloat();
        // The panel reaches 20 px above the meter to hold the name; the LEDs themselves are drawn
        // in paintOverChildren.
        drawGlossPanel (g, { m.getX() - 5.0f, m.getY() - 20.0f, m.getWidth() + 10.0f, m.getHeight() + 26.0f }, 9.0f, c.accent);
        g.setFont (blackFont (11.0f));
        g.setColour (ink);
        g.drawText (name, juce::Rectangle<float> (m.getX(), m.getY() - 16.0f, m.getWidth(), 14.0f), juce::Justification::centred, false);
    }

    for (size_t k = 0; k < groupRects.size(); ++k)
    {
        const auto r = groupRects[k].toFloat();
        drawGlossPanel (g, r, 16.0f, c.accent);

        // Without group names there is still one rectangle; StringArray returns an empty string
        // for a missing index, so its pill stays blank.
        const auto name = info.groupNames[(int) k].toUpperCase();
        // Centred on the group's top edge, so half of the pill overlaps the panel and half stands
        // above it.
        const auto pill = juce::Rectangle<float> (textWidth (name, 11.0f) + 24.0f, 18.0f).withCentre ({ r.getCentreX(), r.getY() });
        drawColourPill (g, pill, c.accent, true);
        g.setFont (blackFont (11.0f));
        g.setColour (white);
        g.drawText (name, pill, juce::Justification::centred, false);
    }

    const auto lineHeight = juce::jmin (H, 32.0f);
    g.setFont (blackFont (11.0f));
    g.setColour (c.text.withAlpha ((juce::uint8) 0xCC));
    g.drawFittedText ("MORVEL v0.2  |  64-bit DSP  |  3-6-9 anchors 396 / 639 / 963 Hz  |  ",
                      juce::Rectangle<float> (46.0f, H - lineHeight, juce::jmax (0.0f, W - 92.0f), juce::jmax (0.0f, lineHeight - 9.0f)).toNearestInt(),
                      juce::Justification::centredLeft, 1, 1.0f);

    // The edge is painted after the rest of the background so that it covers whatever reaches
    // under it.
    drawScreenBezel (g, bounds);
    drawChromePlate (g, bounds);
}

void MorvelBoard::paintOverChildren (juce::Graphics& g)
{
    // Runs after the children are painted, which puts sparks and LEDs on top of the controls.
    const auto now = juce::Time::getMillisecondCounterHiRes();

    for (const auto& ripple : ripples)
    {
        const auto age = now - ripple.time;

        // The burst receives its age as a fraction: 120 ms of 480 gives 0.25. Ripples past the
        // drawing time remain in the list a little longer for timerCallback to clear.
        if (age >= 0.0 && age < rippleDrawMs)
            drawSparkBurst (g, { ripple.x, ripple.y }, (float) (age / rippleDrawMs), info.colours.accent2);
    }

    const auto ladder = [&] (juce::Rectangle<int> meter, const std::atomic<float>* peaks)
    {
        // A 34 px meter gives two 15 px columns with a 4 px gap.
        const auto columnWidth = juce::jmax (0, (meter.getWidth() - 4) / 2);

        for (int ch = 0; ch < 2; ++ch)
        {
            const juce::Rectangle<int> column { meter.getX() + ch * (columnWidth + 4), meter.getY(), columnWidth, meter.getHeight() };
            const auto peak = peaks[ch].load();
            // Non-finite peaks count as silence, and the floor keeps log10 away from zero: silence
            // reads -240 dB, a peak of 0.5 about -6 dB.
            const auto dB = 20.0f * std::log10 (juce::jmax (std::isfinite (peak) ? peak : 0.0f, 1.0e-12f));
            drawLedLadder (g, column.toFloat(), dB, info.colours.accent);
        }
    };

    ladder (inMeter, processor.inputPeak);
    ladder (outMeter, processor.outputPeak);
}

//==============================================================================
void MorvelBoard::mouseDown (const juce::MouseEvent& e)
{
    if (info.animationEnabled != nullptr && ! info.animationEnabled())
        return;

    const auto at = e.getEventRelativeTo (this).position;
    ripples.push_back ({ at.x, at.y, juce::Time::getMillisecondCounterHiRes() });

    if (ripples.size() > (size_t) maxRipples)
        ripples.erase (ripples.begin());
}

void MorvelBoard::timerCallback()
{
    const auto W = getWidth(), H = getHeight();

    // No preset is lit once a scan result is in force. Suppressing the notification keeps this
    // update from counting as a click and loading the program again.
    for (int i = 0; i < presetButtons.size(); ++i)
        presetButtons[i]->setToggleState (i == processor.currentProgram && ! processor.twindled, juce::dontSendNotification);

    const auto listening = processor.captureState.load() == 1;
    double progress = 0.0;
    juce::String caption;

    if (listening)
    {
        const auto capacity = processor.captureCapacity;
        // Converting to double first avoids integer division: 48000 of 192000 samples gives 0.25
        // and the caption "LISTENING 25%". While nothing has been captured the progress is 0 and
        // the caption asks for playback.
        progress = capacity > 0 ? juce::jlimit (0.0, 1.0, (double) processor.capturePos.load() / capacity) : 0.0;
        caption = progress > 0.0 ? "LISTENING " + juce::String ((int) (100.0 * progress)) + "%" : juce::String ("PRESS PLAY");
    }
    else
    {
        caption = processor.twindled ? "TWINDLED!" : "TWINDLE";
    }

    // The progress last shown is stored on the button itself, so small steps add up against it
    // until they exceed half a percent and trigger a repaint.
    const auto shown = (double) twindleButton.getProperties().getWithDefault ("progress", 0.0);

    if (caption != twindleButton.getButtonText() || std::abs (progress - shown) > 0.005)
    {
        twindleButton.getProperties().set ("progress", progress);
        twindleButton.setButtonText (caption);
        twindleButton.setToggleState (listening || processor.twindled, juce::dontSendNotification);
        twindleButton.repaint();
        // Refreshes the strip with the tag and the tagline or status, which may have changed along
        // with the caption.
        repaint (0, 60, W, juce::jmax (0, juce::jmin (30, H - 60)));
    }

    for (int t = 0; t < toggleButtons.size(); ++t)
    {
        const auto s = toggleSpecIndex[(size_t) t];
        const auto& choices = info.params[(size_t) s].choices;
        // The raw value is used as a choice index; rounding absorbs float error and the limit
        // below keeps the lookup in range.
        const auto k = roundHalfAway (processor.rawValueOf (s));
        toggleButtons[t]->setButtonText (choices[juce::jlimit (0, choices.size() - 1, k)]);
        // Lit for any choice except the first.
        toggleButtons[t]->setToggleState (k > 0, juce::dontSendNotification);
    }

    repaint (inMeter.expanded (2));
    repaint (outMeter.expanded (2));

    const auto now = juce::Time::getMillisecondCounterHiRes();

    // Must run before the removal below. A ripple lives 520 ms but is drawn for 480, which
    // normally leaves a 33 ms tick to repaint its area without sparks before it is forgotten.
    for (const auto& ripple : ripples)
        repaint (juce::Rectangle<int> ((int) ripple.x - 45, (int) ripple.y - 45, 90, 90).getIntersection (getLocalBounds()));

    ripples.erase (std::remove_if (ripples.begin(), ripples.end(),
                                   [now] (const Ripple& r) { return now - r.time > rippleLifeMs; }),
                   ripples.end());
}

//==============================================================================
void MorvelBoard::presetClicked (int preset)
{
    // The button's lit state is not touched here; the timer sets it from the processor's current
    // program.
    processor.setCurrentProgram (preset);
}

void MorvelBoard::layerToggleClicked (int specIndex)
{
    if (specIndex < 0 || (size_t) specIndex >= info.params.size())
        return;

    const auto& spec = info.params[(size_t) specIndex];
    auto* parameter = processor.parameters.getParameter (spec.id);

    // An empty choice list would make the remainder below divide by zero.
    if (parameter == nullptr || spec.choices.isEmpty())
        return;

    const auto count = spec.choices.size();
    // Steps to the next choice and wraps: with 3 choices, 2 leads to 0. Adding count and taking
    // the remainder again keeps a negative raw value in range, for example -3 leads to 1.
    const auto next = ((roundHalfAway (processor.rawValueOf (specIndex)) + 1) % count + count) % count;
    // The gesture calls must stay paired around the change so that a host treats it as one user
    // edit; the value itself is passed normalised to 0..1.
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) next));
    parameter->endChangeGesture();
}

void MorvelBoard::twindleClicked()
{
    // Caption and progress are left to timerCallback, which derives them from the capture state.
    processor.toggleTwindleListening();
}

} // namespace morvel
