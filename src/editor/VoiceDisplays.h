#pragma once

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/LayerCache.h"

#include <array>
#include <atomic>
#include <vector>

namespace skerrow
{
class Processor;
}

namespace skerrow::ui
{

//==============================================================================
/** (value modulo divisor) in 0 .. divisor - 1, also for negative values. */
int positiveModulo (int value, int divisor) noexcept;

/** How a pitch compass segment is filled. */
enum class SegmentTint
{
    currentNote,    // pink: the note playing now
    inScale,        // the accent colour at low alpha
    outside         // slate
};

/** The fill of segment k (pitch class 0..11) for the current note (-1 for none), the
    root (0..11) and the scale index (clamped into the scale table). */
SegmentTint compassSegmentTint (int k, int currentNote, int root, int scale) noexcept;

/** The line under the compass hub: "+30 cents  440 Hz" while voiced with a current
    note, else "sing or hum". */
juce::String compassReadout (bool voiced, int currentNote, int octave, float noteFloat, float hz);

/** Where a vowel of formants f1 and f2 sits on the pad, each 0..1: x 0 is front (high
    F2, left), y 0 is closed (low F1, top). A formant that is not a finite positive
    number counts as the end of its mapping (a missing one as the low end). */
juce::Point<float> vowelPadPlace (float f1, float f2) noexcept;

/** True when note n lies on the piano strip (36..96) and its bit is set in the
    held-note bitmap. */
bool pianoStripKeyLit (const std::array<uint32_t, 4>& heldNotes, int note) noexcept;

//==============================================================================
/** A twelve-segment dial: the sung pitch, the snapped note, its bend and the snap zone. */
class PitchCompass  : public juce::Component
{
public:
    explicit PitchCompass (Processor&);

    /** Reads what the dial shows and repaints what changed since the last refresh: the
        whole dial for a new note, key or snap setting, else the box round where the needle, the
        bend arc and the hub's texts were and are. The dial is painted from what the
        last refresh read.
    */
    void refresh();

    void paint (juce::Graphics&) override;

    /** The twelve segments and their labels, drawn once per note, key and size; and the
        hub, drawn once per size. The needle and the texts are drawn between and over them.
    */
    const LayerCache& getDialLayer() const noexcept     { return dial; }
    const LayerCache& getHubLayer() const noexcept      { return hub; }

private:
    /** The dial's size: radius and centre. */
    struct Geometry
    {
        float r = 0.0f, cx = 0.0f, cy = 0.0f;
    };

    Geometry geometry() const noexcept;
    void paintDial (juce::Graphics&, int note, int rootIndex, int scaleIndex) const;
    void paintHub (juce::Graphics&) const;

    /** The values the picture is drawn from; those that cannot show are zero. */
    struct Shown
    {
        int note = -1;
        bool voiced = false;
        float noteFloat = 0.0f, hz = 0.0f, bend = 0.0f;
        float root = 0.0f, scale = 0.0f, octave = 0.0f, bendMode = 0.0f, snap = 0.0f;

        bool operator== (const Shown&) const noexcept;
    };

    Shown readShown() const;

    /** Where the parts that move between two refreshes of the same note lie. */
    juce::RectangleList<int> movingArea (const Shown&) const;

    Processor* processor;
    Shown shown;
    std::atomic<float>* bendMode;
    std::atomic<float>* snap;
    std::atomic<float>* root;
    std::atomic<float>* scale;
    std::atomic<float>* octave;
    LayerCache dial, hub;
    std::array<int, 3> dialShows { -2, -1, -1 };   // note, root and scale of the dial layer

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchCompass)
};

//==============================================================================
/** The five calibrated vowels and the live vowel position with a fading history. */
class VowelPad  : public juce::Component
{
public:
    static constexpr int historySize = 24;

    explicit VowelPad (Processor&);

    /** Adds the live position while voiced; drops the oldest point while not. */
    void pushHistory (bool voiced, float x, float y) noexcept;

    /** Repaints the pad when the history, the vowel weights or the calibration changed
        since the last refresh: the whole pad for a new calibration, else only where the
        vowel discs and the history's dots were and are, as one box. The pad is painted from what
        the last refresh read.
    */
    void refresh();

    int getHistoryCount() const noexcept        { return historyCount; }

    /** History point k, 0 the newest. */
    juce::Point<float> getHistoryPoint (int k) const noexcept;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    /** The vowel weights and the calibrated formants, as last refreshed. */
    using Vowels = std::array<float, 15>;
    Vowels readVowels() const;

    /** The box round the history's dots. */
    juce::Rectangle<int> trailArea() const;
    juce::Rectangle<float> vowelDisc (const Vowels&, int j) const noexcept;
    juce::Rectangle<float> historyDot (int k) const noexcept;

    Processor* processor;
    std::array<juce::Point<float>, historySize> history {};
    int historyWriteIndex = 0;
    int historyCount = 0;
    bool historyChanged = false;
    Vowels shownVowels {};
    juce::Rectangle<int> shownTrail;    // trailArea() as last painted

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VowelPad)
};

//==============================================================================
/** Five octaves of keys (C1 to C6), lit by the notes playing. */
class PianoStrip  : public juce::Component
{
public:
    explicit PianoStrip (Processor&);

    /** Repaints the keys when the notes playing changed since the last refresh. */
    void refresh();

    void paint (juce::Graphics&) override;

private:
    std::array<uint32_t, 4> readHeld() const noexcept;

    Processor* processor;
    std::array<uint32_t, 4> shownHeld {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoStrip)
};

//==============================================================================
/** The microphone waveform as a filled band between the level minima and maxima. */
class BounceScope  : public juce::AudioVisualiserComponent
{
public:
    BounceScope();

    /** Adds microphone samples and repaints when they change the picture. The scope has
        no refresh timer of its own: its page pushes at the page's rate, and silence
        that only replaces silence changes nothing.
    */
    void pushSamples (const float* samples, int count);

    void paintChannel (juce::Graphics&, juce::Rectangle<float> bounds,
                       const juce::Range<float>* levels, int numLevels, int nextSample) override;

    /** Samples the picture spans: 512 levels of 64 samples. */
    static constexpr int levelsShown = 512;
    static constexpr int samplesShown = levelsShown * 64;

    /** The half width of the pink glow round the band, in pixels. */
    static constexpr float glowRadius = 3.0f;

    /** The band's outline: a point for each level, in ring order, across the area. */
    struct Band
    {
        int size = 0;
        std::array<float, levelsShown> x {}, top {}, bottom {};
    };

    static void makeBand (Band& band, juce::Rectangle<float> area,
                          const juce::Range<float>* levels, int numLevels, int nextSample) noexcept;

private:
    juce::int64 silentRun = samplesShown + 64;   // exact zeros at the end of what was pushed; none pushed is silence
    Band band;
    std::vector<float> glowX, glowTop, glowBottom;
    juce::Path bandPath, glowPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BounceScope)
};

//==============================================================================
/** The TWINDLE button: the kit's progress face and its text. */
class TwindleButton  : public juce::Button
{
public:
    TwindleButton();

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    float progress = 0.0f;
    bool listening = false;
    double startMs = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TwindleButton)
};

} // namespace skerrow::ui
