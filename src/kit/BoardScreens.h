#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ProductInfo.h"

#include <array>
#include <utility>

namespace morvel
{

class MorvelProcessor;

//==============================================================================
/**
    The base of the macro board's screens: refreshed 30 times a second from the shell
    processor (its scope rings, meters, raw values and curve hooks), message thread.
*/
class ScreenView : public juce::Component,
                   public juce::Timer
{
public:
    ScreenView (MorvelProcessor&, const ProductColours*);
    ~ScreenView() override;

    /** Refreshes the screen's data from the processor. */
    virtual void update() {}

    void timerCallback() override;

protected:
    /** The product's colours (the kit's when it has none). */
    const ProductColours& productColours() const noexcept;

    /** The processor's sample rate, 48000 when it has none. */
    double sampleRate() const;

    MorvelProcessor& processor;
    const ProductColours* colours = nullptr;
};

//==============================================================================
/** A peak-held spectrum of the output under the product's response curve. */
class CurveDisplay : public ScreenView
{
public:
    static constexpr int numBands = 160;
    static constexpr int fftOrder = 12;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr float fallPerUpdate = 1.2f;

    CurveDisplay (MorvelProcessor&, const ProductColours*);
    ~CurveDisplay() override;

    void paint (juce::Graphics&) override;
    void update() override;

    /** The FFT bins [first, end) of band k at a sample rate; empty above the top bin. */
    static std::pair<int, int> binsOfBand (int band, double sampleRate);

    /** Band levels in dB, each falling at most 1.2 dB per update. */
    std::array<float, numBands> bands;
};

/** A stereo vectorscope of the newest output samples and a correlation bar. */
class ScopeDisplay : public ScreenView
{
public:
    using ScreenView::ScreenView;
    void paint (juce::Graphics&) override;
};

/** An analogue gain-reduction needle with fast attack and slow release. */
class VUDisplay : public ScreenView
{
public:
    VUDisplay (MorvelProcessor&, const ProductColours*);
    ~VUDisplay() override;

    void paint (juce::Graphics&) override;
    void update() override;

    /** The needle's angle from the vertical, in radians, for a gain reduction of v dB (0..20). */
    static float angleFor (float dB) noexcept;

    float needle = 0.0f;
};

/** A level-rider history against the target window, and the ride gain's handle. */
class RiderDisplay : public ScreenView
{
public:
    static constexpr int historySize = 240;

    RiderDisplay (MorvelProcessor&, const ProductColours*);
    ~RiderDisplay() override;

    void paint (juce::Graphics&) override;
    void update() override;

    /** Pairs of (level dB, ride dB); the oldest sits at historyWrite. */
    std::array<std::pair<float, float>, historySize> history {};
    int historyWrite = 0;
};

/** The product's module chain with each module's on state and value. */
class RackDisplay : public ScreenView
{
public:
    using ScreenView::ScreenView;
    void paint (juce::Graphics&) override;
};

/** The screen of a screen kind, or none for an unknown kind. */
std::unique_ptr<ScreenView> makeScreenView (int screenKind, MorvelProcessor&, const ProductColours*);

} // namespace morvel
