/*
 * Wraps a content component in a window that works in two sizes: a natural one, fixed from the
 * content when the editor is built, and the actual one, which changes as the window is resized.
 * The ratio of their widths is the one scale that both resized() and paint() use, so the child and
 * the drawn plate stay aligned. The content must therefore have its size before it is passed in.
 * The colours are held as a bare pointer and read at each repaint, so they must outlive the
 * editor.
 */
#include "FramedEditor.h"

#include "MorvelBoard.h"
#include "MorvelProcessor.h"

namespace morvel
{

FramedEditor::FramedEditor (juce::AudioProcessor& p, std::unique_ptr<juce::Component> ownedContent,
                            const ProductColours* productColours)
    : juce::AudioProcessorEditor (p),
      content (std::move (ownedContent)),
      colours (productColours)
{
    if (content != nullptr)
    {
        contentWidth = content->getWidth();
        contentHeight = content->getHeight();
        addAndMakeVisible (*content);
    }

    // Without content this is still 52 by 90, so the divisions below have a nonzero divisor.
    naturalWidth = contentWidth + extraWidth;
    naturalHeight = contentHeight + extraHeight;

    setResizable (true, true);
    setResizeLimits ((int) (0.5 * naturalWidth), (int) (0.5 * naturalHeight),
                     (int) (1.5 * naturalWidth), (int) (1.5 * naturalHeight));

    // getScale() looks at the width alone, so the ratio is locked to keep the height in step with
    // it.
    if (auto* constrainer = getConstrainer())
        constrainer->setFixedAspectRatio ((double) naturalWidth / (double) naturalHeight);

    // A natural width of 1300 opens at 1040 / 1300 = 0.8; a width of 1000 would give 1.04 and is
    // capped at 0.84. setSize comes last because it runs resized(), which needs the sizes above.
    const auto s0 = juce::jmin (1040.0 / naturalWidth, 0.84);
    setSize (juce::roundToInt (naturalWidth * s0), juce::roundToInt (naturalHeight * s0));
}

FramedEditor::~FramedEditor()
{
    content.reset();
}

float FramedEditor::getScale() const noexcept
{
    return naturalWidth > 0 ? (float) getWidth() / (float) naturalWidth : 0.0f;
}

void FramedEditor::resized()
{
    if (content == nullptr)
        return;

    const auto s = getScale();
    // The child keeps its natural bounds and is only transformed. The margins are multiplied by s
    // too: at 0.8 its corner lands at (20.8, 16), just where paint() puts the plate's (26, 20).
    content->setBounds (0, 0, contentWidth, contentHeight);
    content->setTransform (juce::AffineTransform::scale (s).translated ((float) sideMargin * s, (float) topMargin * s));
}

void FramedEditor::paint (juce::Graphics& g)
{
    const auto& c = colours != nullptr ? *colours : kitProductColours();

    g.addTransform (juce::AffineTransform::scale (getScale()));

    const auto W = (float) naturalWidth, H = (float) naturalHeight;
    const auto cw = (float) contentWidth, ch = (float) contentHeight;
    const auto white = juce::Colours::white, black = juce::Colours::black;

    const auto base = c.screen.interpolatedWith (juce::Colour (0xFF1B1030u), 0.4f);
    g.setGradientFill (juce::ColourGradient (base.brighter (0.35f), 0.0f, 0.0f, base.darker (0.5f), 0.0f, H, false));
    g.fillRect (0.0f, 0.0f, W, H);

    // The uint8 casts pick the 0..255 form of withAlpha; a float would be taken as 0..1.
    g.setGradientFill (juce::ColourGradient (white.withAlpha ((juce::uint8) 20), W / 2.0f, 0.0f,
                                             white.withAlpha ((juce::uint8) 0), W / 2.0f, 0.7f * H, true));
    g.fillRect (0.0f, 0.0f, W, H);

    // The stage light under the plate.
    const auto glow = c.accent.interpolatedWith (c.accent2, 0.25f);
    const auto gx = cw / 2.0f + 26.0f, gy = ch + 54.0f;

    g.setGradientFill (juce::ColourGradient (glow.withAlpha ((juce::uint8) 230), gx, gy,
                                             glow.withAlpha ((juce::uint8) 0), gx + 0.6f * cw, gy, true));
    g.fillEllipse (gx - 0.625f * cw, gy - 57.2f, 1.25f * cw, 114.4f);
    g.setGradientFill (juce::ColourGradient (glow.brighter (0.6f), gx, gy,
                                             glow.brighter (0.6f).withAlpha ((juce::uint8) 0), gx + 0.4f * cw, gy, true));
    g.fillEllipse (gx - 0.45f * cw, gy - 32.4f, 0.9f * cw, 52.8f);
    g.setGradientFill (juce::ColourGradient (glow.withAlpha ((juce::uint8) 71), 0.0f, ch + 20.0f,
                                             glow.withAlpha ((juce::uint8) 0), 0.0f, 0.4f * ch + 20.0f, false));
    g.fillRect (0.0f, 0.4f * ch + 20.0f, W, H - (0.4f * ch + 20.0f));

    // A soft shadow from six stacked layers, each 2 units larger per side. The outer rim gets one
    // layer of about 6% black, the middle all six, about 30%.
    for (int i = 0; i < 6; ++i)
    {
        const auto fi = (float) i;
        g.setColour (black.withAlpha ((juce::uint8) 15));
        g.fillRoundedRectangle (26.0f - 2.0f * fi, 50.0f - 2.0f * fi, cw + 4.0f * fi, ch + 4.0f * fi, 34.0f + 2.0f * fi);
    }

    const auto plate = c.accent.interpolatedWith (c.left, 0.35f).darker (0.45f);
    g.setGradientFill (juce::ColourGradient (plate.brighter (0.15f), 0.0f, ch - 14.0f, plate.darker (0.8f), 0.0f, ch + 46.0f, false));
    g.fillRoundedRectangle (26.0f, 20.0f, cw, ch + 26.0f, 34.0f);

    juce::ColourGradient sheen (black.withAlpha ((juce::uint8) 89), 26.0f, 0.0f,
                                black.withAlpha ((juce::uint8) 89), 26.0f + cw, 0.0f, false);
    sheen.addColour (0.5, white.withAlpha ((juce::uint8) 31));
    g.setGradientFill (sheen);
    g.fillRoundedRectangle (26.0f, ch + 16.0f, cw, 30.0f, 34.0f);

    g.setColour (white.withAlpha ((juce::uint8) 71));
    g.drawRoundedRectangle (27.0f, 21.0f, juce::jmax (0.0f, cw - 2.0f), ch + 24.0f, 33.0f, 1.2f);

    juce::Path highlight;
    // From 60 to cw - 8 the line covers only the straight stretch between the plate's 34-unit
    // corners.
    highlight.startNewSubPath (60.0f, ch + 43.0f);
    highlight.lineTo (cw - 8.0f, ch + 43.0f);
    g.setColour (glow.brighter (0.6f).withAlpha ((juce::uint8) 230));
    g.strokePath (highlight, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (black.withAlpha ((juce::uint8) 217));
    g.drawRoundedRectangle (26.0f, 20.0f, cw, ch + 26.0f, 34.0f, 1.6f);

    // Two feet, each 64 units in from its side of the plate: 90 - 26 on the left, (cw + 26) - (cw
    // - 38) on the right.
    for (const auto x : { 90.0f, cw - 108.0f })
    {
        g.setColour (juce::Colour (0xFF2A1A3Au));
        g.fillRoundedRectangle (x, ch + 42.0f, 70.0f, 12.0f, 6.0f);
        g.setColour (white.withAlpha ((juce::uint8) 51));
        g.drawLine (x + 8.0f, ch + 44.0f, x + 62.0f, ch + 44.0f, 1.0f);
    }
}

//==============================================================================
std::unique_ptr<FramedEditor> makeFramedEditor (juce::AudioProcessor& processor, std::unique_ptr<juce::Component> content,
                                                const ProductColours* colours)
{
    return std::make_unique<FramedEditor> (processor, std::move (content), colours);
}

std::unique_ptr<FramedEditor> makeMorvelEditor (MorvelProcessor& processor)
{
    // info is dereferenced here, so the processor needs its product info before an editor is made.
    return makeFramedEditor (processor, std::make_unique<MorvelBoard> (processor), &processor.info->colours);
}

} // namespace morvel
