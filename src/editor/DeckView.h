#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/LayerCache.h"
#include "editor/WavSaveDialog.h"

#include <memory>

namespace skerrow
{
class Processor;
class TapeDeck;
}

namespace skerrow::ui
{

/** Minutes and seconds as m:ss.s: 0 gives 0:00.0, 65.3 gives 1:05.3. */
juce::String formatDeckTime (double seconds);

//==============================================================================
/** One tape deck of the STATION page: REC, PLAY and STOP on the deck's command
    word, its state lamp, time and progress bar against the 20 s capacity, and TO
    SAMPLER and SAVE WAV of the recording rendered through the deck's tape model.

    The 100 ms timer repaints only the parts whose picture changed; the card and
    the deck's image are a cached layer.
*/
class DeckView  : public juce::Component,
                  public OpaqueCover,
                  public juce::Timer
{
public:
    DeckView (Processor& p, int deckIndex);
    ~DeckView() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    void recordClicked();
    void playClicked();
    void stopClicked();
    void sendTapeToSampler();
    void saveTapeAsWav();

    /** The save dialog's answer: renders the recording again and writes it. */
    void writeTapeWav (const juce::File& chosen);

    /** True when the deck neither records nor plays, nor has a command waiting. */
    bool isDeckIdle() const;

    /** What the view shows of its deck, as painted. */
    struct Shown
    {
        int state = 0;              // 0 idle, 1 recording, 2 playing
        juce::String timeText;
        int barWidth = 0;           // pixels of the filled progress bar

        bool operator== (const Shown& o) const  { return state == o.state && timeText == o.timeText && barWidth == o.barWidth; }
        bool operator!= (const Shown& o) const  { return ! operator== (o); }
    };

    /** The deck's picture now: state, time line and filled bar width. */
    Shown readDeck() const;

    juce::Rectangle<int> getImageArea() const noexcept      { return imageArea; }
    juce::Rectangle<int> getTimeArea() const noexcept       { return timeArea; }
    juce::Rectangle<int> getStatusArea() const noexcept     { return statusArea; }
    juce::Rectangle<int> getBarArea() const noexcept;
    juce::Rectangle<int> getLampArea() const noexcept;

    /** Where the deck's card hides what lies behind it. */
    juce::RectangleList<int> getOpaqueCover() const override    { return card.getOpaqueArea(); }
    const juce::String& getStatus() const noexcept          { return status; }

    /** The status line as painted: the recording text only while the deck records. */
    juce::String getShownStatus() const;
    int getDeckIndex() const noexcept                       { return deckIndex; }

    /** The regions the timer asked to repaint since the last call (for tests). */
    juce::RectangleList<int> takeTimedRepaints();

    static constexpr double capacitySeconds = 20.0;
    static inline const juce::String notReadyText { "Record something, then STOP first." };
    static inline const juce::String recordingText { "Recording the station's sound..." };

    juce::TextButton recButton { "REC" }, playButton { "PLAY" }, stopButton { "STOP" },
                     toSamplerButton { "TO SAMPLER" }, saveWavButton { "SAVE WAV" };

    /** The SAVE WAV dialog; the native chooser unless a test replaces it. */
    WavSaveDialog saveDialog;

private:
    TapeDeck& deck() const;
    void setStatus (const juce::String& text);
    void paintCard (juce::Graphics&);

    Processor& processor;
    const int deckIndex;
    juce::Rectangle<int> imageArea, timeArea, statusArea;
    juce::String status;
    std::unique_ptr<juce::FileChooser> wavChooser;
    LayerCache card;
    Shown shown;
    juce::RectangleList<int> timedRepaints;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeckView)
};

} // namespace skerrow::ui
