/*
 * Drives one tape deck by writing its command word and shows the deck by reading its state, length
 * and position back. The button handlers never set the state themselves, so a click becomes
 * visible once the deck has acted on the command. readDeck() condenses the deck into a Shown; the
 * timer compares that with the previous one to choose what to repaint, while paint() takes a
 * reading of its own. Both exports, to the sampler and to a WAV file, need an idle deck with a
 * recording, and report through the status line. The areas set in resized() start out empty and
 * are shared by painting and repainting.
 */
#include "DeckView.h"

#include "core/Processor.h"
#include "editor/PaintHelpers.h"
#include "editor/Palette.h"
#include "engines/WavFile.h"
#include "kit/KitFonts.h"

#include <array>

namespace skerrow::ui
{

namespace
{
    const juce::Colour recordColour { 0xFFFF5A6E };
    const juce::Colour recordLampColour { 0xFFFF3A4E };

    const juce::Image& deckImage (int deckIndex)
    {
        // Loaded on the first call and then shared by every DeckView, since the array is a
        // function-local static.
        static const std::array<juce::Image, 3> images { findProductImage ("station_rec1.png"),
                                                         findProductImage ("station_rec2.png"),
                                                         findProductImage ("station_rec3.png") };
        return images[(size_t) juce::jlimit (0, 2, deckIndex)];
    }
}

// Whole minutes come from integer division and the rest keeps one decimal, padded to four
// characters so that the seconds have two digits: 127.5 gives 2 minutes and "7.5", padded to
// "07.5", hence 2:07.5.
juce::String formatDeckTime (double seconds)
{
    const int whole = (int) seconds;
    const double rest = seconds - 60.0 * (double) (whole / 60);
    return juce::String (whole / 60) + ":" + juce::String (rest, 1).paddedLeft ('0', 4);
}

//==============================================================================
DeckView::DeckView (Processor& p, int index)
    : processor (p), deckIndex (juce::jlimit (0, StationAudio::numDecks - 1, index))
{
    const juce::String name = juce::String (StationAudio::deckName (deckIndex)) + " deck";

    const std::pair<juce::TextButton*, juce::Colour> buttons[] {
        { &recButton, recordColour }, { &playButton, Palette::mint }, { &stopButton, Palette::periwinkle },
        { &toSamplerButton, Palette::yellow }, { &saveWavButton, Palette::pink } };

    for (auto [button, colour] : buttons)
    {
        button->setColour (juce::TextButton::buttonColourId, colour);
        addAndMakeVisible (button);
    }

    // The titles are what accessibility clients read out; they carry the deck's name because the
    // button captions are the same on every deck.
    recButton.setTitle (name + ": record");
    playButton.setTitle (name + ": play");
    stopButton.setTitle (name + ": stop");
    toSamplerButton.setTitle (name + ": send the recording to the sampler");
    saveWavButton.setTitle (name + ": save the recording as a WAV");

    recButton.onClick = [this] { recordClicked(); };
    playButton.onClick = [this] { playClicked(); };
    stopButton.onClick = [this] { stopClicked(); };
    toSamplerButton.onClick = [this] { sendTapeToSampler(); };
    saveWavButton.onClick = [this] { saveTapeAsWav(); };

    // The chooser is kept in a member because a juce::FileChooser has to outlive the call that
    // opens its asynchronous dialog.
    saveDialog = [this] (const juce::String& title, const juce::File& start, std::function<void (const juce::File&)> done)
    {
        launchWavChooser (wavChooser, title, start, std::move (done));
    };

    shown = readDeck();
    startTimer (100);
}

DeckView::~DeckView() = default;

TapeDeck& DeckView::deck() const
{
    return processor.station.decks[(size_t) deckIndex];
}

bool DeckView::isDeckIdle() const
{
    // Both checks are needed: between a click and the deck acting on it, the state still reads
    // idle while the command is already waiting.
    const auto& d = deck();
    return d.state.load() == TapeDeck::stateIdle && d.command.load() == TapeDeck::none;
}

void DeckView::setStatus (const juce::String& text)
{
    status = text;
    repaint (statusArea);
}

//==============================================================================
void DeckView::recordClicked()
{
    deck().command = TapeDeck::rec;
    setStatus (recordingText);
}

// Filters only what is painted; status itself keeps the recording text. Right after REC is clicked
// this can still return an empty string, and the text appears when timerCallback() sees the state
// change and repaints the status area.
juce::String DeckView::getShownStatus() const
{
    // The deck stops by itself when its tape is full, and records nothing while no
    // audio runs: the recording text shows only while it really records.
    if (status == recordingText && deck().state.load() != TapeDeck::stateRecording)
        return {};

    return status;
}

void DeckView::playClicked()
{
    // With nothing recorded no command is sent, but the old status text is cleared all the same.
    if (deck().length.load() > 0)
        deck().command = TapeDeck::play;

    setStatus ({});
}

void DeckView::stopClicked()
{
    deck().command = TapeDeck::stop;
    setStatus ({});
}

void DeckView::sendTapeToSampler()
{
    if (! isDeckIdle() || deck().length.load() <= 0)
    {
        setStatus (notReadyText);
        return;
    }

    const auto tape = deck().bounceRecording();
    const auto error = processor.captureStationSound (tape, deck().sampleRate,
                                                      "Tape " + juce::String (StationAudio::deckName (deckIndex)),
                                                      60, false);
    // An empty error string means success, here and in writeTapeWav().
    setStatus (error.isNotEmpty() ? error : juce::String ("In the sampler on C3 (see the SAMPLER tab)."));
}

void DeckView::saveTapeAsWav()
{
    if (! isDeckIdle() || deck().length.load() <= 0)
    {
        setStatus (notReadyText);
        return;
    }

    // The dialog may answer after this view has been deleted, so the callback holds a SafePointer,
    // which turns null, instead of a bare this.
    juce::Component::SafePointer<DeckView> view (this);
    saveDialog ("Save the tape as a WAV",
                wavStartFile ("Tape " + juce::String (StationAudio::deckName (deckIndex))),
                [view] (const juce::File& chosen)
                {
                    if (view != nullptr)
                        view->writeTapeWav (chosen);
                });
}

void DeckView::writeTapeWav (const juce::File& chosen)
{
    // An empty File means that nothing was chosen; the status line stays as it was.
    if (chosen == juce::File())
        return;

    // The deck may have been started again while the dialog was open.
    if (! isDeckIdle() || deck().length.load() <= 0)
    {
        setStatus (notReadyText);
        return;
    }

    const auto target = wavTargetFor (chosen);
    const auto error = writeWavFile (target, deck().bounceRecording(), deck().sampleRate);
    setStatus (error.isNotEmpty() ? error : "Saved " + target.getFileName());
}

//==============================================================================
DeckView::Shown DeckView::readDeck() const
{
    const auto& d = deck();
    // The fallback rate keeps the division below valid while the deck has no sample rate yet.
    const double rate = d.sampleRate > 0.0 ? d.sampleRate : 48000.0;

    Shown s;
    s.state = d.state.load();

    // An idle deck shows the length of its recording, a running one its position. For example,
    // 240000 samples at 48000 Hz are 5 s: the text reads "0:05.0 / 0:20.0" and a 200 px time area
    // gets a 50 px bar.
    const double t = (s.state == TapeDeck::stateIdle ? (double) d.length.load() : (double) d.shownPosition.load()) / rate;
    const juce::String prefix = s.state == TapeDeck::stateRecording ? "REC  "
                              : s.state == TapeDeck::statePlaying   ? "PLAY  "
                                                                    : "";
    s.timeText = prefix + formatDeckTime (t) + " / " + formatDeckTime (capacitySeconds);
    s.barWidth = juce::roundToInt ((float) timeArea.getWidth() * juce::jlimit (0.0f, 1.0f, (float) (t / capacitySeconds)));
    return s;
}

juce::Rectangle<int> DeckView::getBarArea() const noexcept
{
    // Lies in the 12 px gap that resized() leaves under the time line: 2 px free, 6 px bar, 4 px
    // free.
    return { timeArea.getX(), timeArea.getBottom() + 2, timeArea.getWidth(), 6 };
}

juce::Rectangle<int> DeckView::getLampArea() const noexcept
{
    // The dot's halo reaches about 3.2 sizes round its centre.
    const juce::Point<int> centre (imageArea.getX() + 10, imageArea.getBottom() + 8);
    return juce::Rectangle<int> (40, 40).withCentre (centre);
}

juce::RectangleList<int> DeckView::takeTimedRepaints()
{
    auto list = timedRepaints;
    timedRepaints.clear();
    return list;
}

void DeckView::timerCallback()
{
    const auto now = readDeck();

    // Shown holds the finished text and a width in whole pixels, so movement too small to alter
    // either one costs no repaint.
    if (now == shown)
        return;

    juce::RectangleList<int> areas;

    if (now.state != shown.state)
    {
        areas.add (getLampArea());

        // The recording text comes and goes with the recording.
        if (status == recordingText)
            areas.add (statusArea);
    }

    // The state counts here too, because it selects the bar's colour as well as the text's prefix.
    if (now.timeText != shown.timeText || now.barWidth != shown.barWidth || now.state != shown.state)
        areas.add (timeArea.getUnion (getBarArea()));

    // Updated only after the comparisons above, which need the previous picture.
    shown = now;

    for (const auto& r : areas)
    {
        timedRepaints.add (r);
        repaint (r);
    }
}

//==============================================================================
void DeckView::resized()
{
    const int margin = 14;
    auto content = getLocalBounds().withTrimmedLeft (margin).withTrimmedRight (margin)
                                   .withTrimmedTop (40).withTrimmedBottom (margin);

    // The 34 px kept free below the image hold the state lamp. In a 400 x 200 view the content is
    // 372 x 146, so the image area becomes 112 x 112.
    imageArea = content.removeFromLeft (112).withHeight (juce::jmax (0, content.getHeight() - 34));
    content.removeFromLeft (8);

    timeArea = content.removeFromTop (20);
    content.removeFromTop (12);

    auto row1 = content.removeFromTop (32);
    const int third = row1.getWidth() / 3;
    recButton.setBounds (row1.removeFromLeft (third).reduced (2));
    playButton.setBounds (row1.removeFromLeft (third).reduced (2));
    // STOP takes what is left of the row, including the pixels lost when dividing by three.
    stopButton.setBounds (row1.reduced (2));
    content.removeFromTop (4);

    auto row2 = content.removeFromTop (32);
    toSamplerButton.setBounds (row2.removeFromLeft (row2.getWidth() * 3 / 5).reduced (2));
    saveWavButton.setBounds (row2.reduced (2));
    content.removeFromTop (4);

    statusArea = content;
    // The bar width depends on the time area just set, so the timer's reference is read again; the
    // card is invalidated because paintCard() places the image by imageArea.
    shown = readDeck();
    card.invalidate();
}

void DeckView::paintCard (juce::Graphics& g)
{
    drawTovelPanel (g, getLocalBounds().reduced (2).toFloat(),
                    juce::String (StationAudio::deckName (deckIndex)).toUpperCase() + " DECK",
                    accentColours[(deckIndex + 1) % 4]);

    const auto& image = deckImage (deckIndex);

    if (image.isValid())
    {
        // drawImage() uses the context's current opacity, which earlier drawing may have changed.
        g.setOpacity (1.0f);
        g.drawImage (image, imageArea.toFloat(), juce::RectanglePlacement::centred);
    }
}

void DeckView::paint (juce::Graphics& g)
{
    card.draw (g, getLocalBounds(), [this] (juce::Graphics& lg) { paintCard (lg); }, this);

    // Read afresh rather than taken from shown, so a repaint with another cause also shows the
    // deck as it is now.
    const auto now = readDeck();
    const auto lampColour = now.state == TapeDeck::stateRecording ? recordLampColour
                          : now.state == TapeDeck::statePlaying   ? Palette::mint
                                                                  : Palette::slate;
    drawGlossDot (g, { (float) imageArea.getX() + 10.0f, (float) imageArea.getBottom() + 8.0f }, lampColour, 5.0f);

    g.setColour (Palette::cream);
    g.setFont (morvel::blackFont (13.0f));
    g.drawText (now.timeText, timeArea, juce::Justification::centredLeft, true);

    const auto bar = getBarArea().toFloat();
    g.setColour (Palette::slate);
    g.fillRoundedRectangle (bar, 3.0f);

    if (now.barWidth > 0)
    {
        g.setColour (now.state == TapeDeck::stateRecording ? recordColour : Palette::mint);
        g.fillRoundedRectangle (bar.withWidth ((float) now.barWidth), 3.0f);
    }

    g.setColour (Palette::lavenderGrey);
    g.setFont (morvel::boldFont (11.5f));
    g.drawFittedText (getShownStatus(), statusArea, juce::Justification::centredLeft, 2);
}

} // namespace skerrow::ui
