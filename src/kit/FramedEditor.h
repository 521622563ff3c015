#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ProductInfo.h"

#include <memory>

namespace morvel
{

class MorvelProcessor;

//==============================================================================
/**
    The kit's plug-in window: owns one content component of fixed natural size, draws
    a lit stage and a plate around it in the product's colours, and scales the whole
    picture uniformly when the window is resized (0.5 to 1.5 times, aspect kept).
*/
class FramedEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int sideMargin = 26;
    static constexpr int topMargin = 20;
    static constexpr int extraWidth = 52;
    static constexpr int extraHeight = 90;

    FramedEditor (juce::AudioProcessor&, std::unique_ptr<juce::Component> content, const ProductColours* colours);
    ~FramedEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The scale of the natural picture in the current window. */
    float getScale() const noexcept;

    juce::Component* getContent() const noexcept     { return content.get(); }
    int getNaturalWidth() const noexcept             { return naturalWidth; }
    int getNaturalHeight() const noexcept            { return naturalHeight; }

private:
    std::unique_ptr<juce::Component> content;
    const ProductColours* colours = nullptr;
    int contentWidth = 0, contentHeight = 0;
    int naturalWidth = 0, naturalHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FramedEditor)
};

/** A framed editor for the processor around a new macro board of the same processor,
    in the product's colours. The caller owns it.
*/
std::unique_ptr<FramedEditor> makeMorvelEditor (MorvelProcessor&);

/** A framed editor for the processor around any content, in the given colours. */
std::unique_ptr<FramedEditor> makeFramedEditor (juce::AudioProcessor&, std::unique_ptr<juce::Component> content,
                                                const ProductColours* colours);

} // namespace morvel
