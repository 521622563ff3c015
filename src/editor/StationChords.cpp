// The chord machine of the STATION page: three pads that play the chords on the
// 3rd, 6th and 9th degree of the key through the UI MIDI FIFO.

#include "StationTab.h"

#include "core/Parameters.h"
#include "core/Processor.h"
#include "editor/Palette.h"

namespace skerrow::ui
{

// The flag is up only while the base class handles the press, because that is when the button
// changes state and calls onStateChange, where padStateChanged reads it.
void ChordPad::mouseDown (const juce::MouseEvent& e)
{
    pressing = true;
    juce::TextButton::mouseDown (e);
    pressing = false;
}

// The base class first changes the state, which ends a held chord, and then sends the click if the
// mouse is still over the pad. Both happen with the flag up, so padClicked can tell the end of a
// press from a keyboard click.
void ChordPad::mouseUp (const juce::MouseEvent& e)
{
    releasing = true;
    juce::TextButton::mouseUp (e);
    releasing = false;
}

//==============================================================================
int StationTab::chosenShapeCode() const
{
    static constexpr int codes[] { 2, 3, 5 };

    for (int k = 0; k < 3; ++k)
        if (shapeButtons[k]->getToggleState())
            return codes[k];

    return 4;
}

int StationTab::chordNotesForPad (int pad, std::array<int, maxChordNotes>& notes) const
{
    // Each count is one less than the digit on the pad, since the key's root is itself degree 1:
    // pad 9 goes 8 steps up from the root.
    static constexpr int steps[] { 2, 5, 8 };

    const int root = juce::jlimit (0, 11, (int) processor.rawValue ("root"));
    const int scale = juce::jlimit (0, numScales - 1, (int) processor.rawValue ("scale"));
    const int mask = scaleTable[(size_t) scale].mask;
    const int degree = stepScaleDegrees (root + 60, steps[juce::jlimit (0, 2, pad)], root, mask);

    return buildChord (degree, chosenShapeCode(), 0, root, mask, { 4, 7, 11 }, notes);
}

void StationTab::playChord (int pad)
{
    // The old chord has to end first, because the loop below overwrites the note numbers its
    // note-offs need.
    releaseChord (pad);
    ++padGeneration[pad];

    std::array<int, maxChordNotes> notes {};
    const int count = chordNotesForPad (pad, notes);
    const int channel = juce::jlimit (0, 15, (int) processor.rawValue ("channel", 1.0f) - 1);

    // Every note-on goes out only with room kept for its note-off and for those
    // the other sounding pads still owe, so a full FIFO can never leave a note on.
    int owed = 0;

    for (int p = 0; p < 3; ++p)
        if (padSounding[p])
            owed += padCount[p];

    // If one other pad holds 3 notes, a new 3-note chord needs 3 + 2 * 3 = 9 free slots. A refused
    // chord leaves padSounding false, which padClicked checks.
    if (count <= 0 || processor.uiMidiFifo.fifo.getFreeSpace() < owed + 2 * count)
        return;

    for (int i = 0; i < count; ++i)
    {
        processor.pushUiMidi (0x90 | channel, notes[(size_t) i], 100);
        padNotes[pad][i] = notes[(size_t) i];
    }

    padCount[pad] = count;
    padChannel[pad] = channel;
    padSounding[pad] = true;
}

// Uses the notes and channel stored at the note-on, so a key, shape or channel changed meanwhile
// cannot send note-offs for the wrong notes. Calling it for a silent pad does nothing.
void StationTab::releaseChord (int pad)
{
    if (! padSounding[pad])
        return;

    for (int i = 0; i < padCount[pad]; ++i)
        processor.pushUiMidi (0x80 | padChannel[pad], padNotes[pad][i], 0);

    padSounding[pad] = false;
    padCount[pad] = 0;
}

void StationTab::padStateChanged (int pad)
{
    auto* button = padButtons[pad];

    if (button->getState() == juce::Button::buttonDown)
    {
        // Only a real press holds a chord; a click's down-flash is left to padClicked.
        if (! button->isBeingPressed() || padHeld[pad])
            return;

        // A press on a pad still sounding from a click holds nothing; the click at its release
        // then plays the chord afresh.
        padPressPlayed[pad] = ! padSounding[pad];

        if (padPressPlayed[pad])
        {
            playChord (pad);
            padHeld[pad] = true;
        }
    }
    else if (padHeld[pad])
    {
        padHeld[pad] = false;
        releaseChord (pad);
    }
}

void StationTab::padClicked (int pad)
{
    const bool pressAlreadyPlayed = padButtons[pad]->isBeingReleased() && padPressPlayed[pad];
    padPressPlayed[pad] = false;

    if (pressAlreadyPlayed)
        return;

    playChord (pad);

    if (! padSounding[pad])
        return;

    juce::Component::SafePointer<StationTab> page (this);
    // If a click at 0 ms is followed by another at 400 ms, the first timer finds a newer
    // generation at 600 ms and leaves the chord to the second, which ends it at 1000 ms.
    const int generation = padGeneration[pad];

    juce::Timer::callAfterDelay (clickChordMs, [page, pad, generation]
    {
        if (page != nullptr && page->padGeneration[pad] == generation)
            page->releaseChord (pad);
    });
}

juce::String StationTab::chordHelpText() const
{
    const int root = juce::jlimit (0, 11, (int) processor.rawValue ("root"));
    const int scale = juce::jlimit (0, numScales - 1, (int) processor.rawValue ("scale"));

    juce::StringArray parts;
    static const char* const digits[] { "3", "6", "9" };

    for (int pad = 0; pad < 3; ++pad)
    {
        std::array<int, maxChordNotes> notes {};
        const int count = chordNotesForPad (pad, notes);
        parts.add (juce::String (digits[pad]) + " = " + (count > 0 ? editorNoteNames[notes[0] % 12] : juce::String ("-")));
    }

    return "In " + editorNoteNames[root] + " " + scaleTable[(size_t) scale].name + ":  " + parts.joinIntoString (",  ")
         + "\nHold a pad to play its chord (it plays the sounds and sends MIDI).";
}

} // namespace skerrow::ui
