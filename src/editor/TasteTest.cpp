/*
 * Walks the user through the table of measuring steps, one timed capture by the engine at a time,
 * and gathers the results in a mic profile. START sets the capture mode and starts a timer; the
 * timer moves the progress ring and, when the time is up, hands over to finishStep, which either
 * stores the values and advances or leaves the step in place with a hint. The step index ties it
 * together: it selects the table row, the texts and whether the first button means START or SAVE.
 * One past the last row is the closing page, where SAVE writes and applies the profile. Paths that
 * end a capture set the engine's capture mode back to -1.
 */
#include "TasteTest.h"

#include "core/Parameters.h"
#include "core/Processor.h"
#include "editor/PaintHelpers.h"
#include "editor/Palette.h"
#include "kit/KitFonts.h"

namespace skerrow::ui
{

// Each row holds the title, the instruction, the engine's capture mode, the seconds to measure and
// the lowest count that is accepted. The mode also decides where finishStep stores the result: 0
// is the room, 1 to 5 are the vowels and 6 to 8 the hits, so renumbering a row means changing the
// index sums there and the choices in shortCountMessage.
const std::array<TasteTestStep, numTasteTestSteps> tasteTestSteps {{
    { "Room tone", "Stay quiet for two seconds so Skerrow can hear your room and set the gate above it. Headphones on, please.", 0, 2.0, 20 },
    { "Sing \"ah\"", "As in \"father\". Hold one comfortable note.", 1, 2.0, 6 },
    { "Sing \"eh\"", "As in \"bed\".", 2, 2.0, 6 },
    { "Sing \"ee\"", "As in \"see\".", 3, 2.0, 6 },
    { "Sing \"oh\"", "As in \"go\".", 4, 2.0, 6 },
    { "Sing \"oo\"", "As in \"food\".", 5, 2.0, 6 },
    { "Kick", "Make three or four kick sounds: \"buh\", \"puh\".", 6, 3.0, 2 },
    { "Snare", "Make three or four snare sounds: \"psh\", \"kah\".", 7, 3.0, 2 },
    { "Hi-hat", "Make three or four hat sounds: \"ts\", \"tss\".", 8, 3.0, 2 },
}};

namespace
{
    constexpr int cardWidth = 560, cardHeight = 400;

    // A room measured at or below this is silence from a missing or muted input: even
    // a 24-bit converter's noise floor lies above it (the engine reads zeros as -180 dB).
    constexpr float silentRoomDb = -150.0f;

    // Long texts wrap onto their lines rather than being squeezed onto one.
    constexpr float noSqueezing = 1.0f;

    // Moves each channel about 29% of its remaining distance towards white and keeps the alpha. A
    // channel of 100 is 155 away from 255; 155 * 0.714 is about 110.7, which gives 144 once the
    // fraction is cut off.
    juce::Colour lightenedSlate()
    {
        const auto lighten = [] (juce::uint8 c) { return (juce::uint8) (255.0f - (255.0f - (float) c) * 0.71428573f); };
        const auto s = Palette::slate;
        return juce::Colour (lighten (s.getRed()), lighten (s.getGreen()), lighten (s.getBlue()), s.getAlpha());
    }

    juce::String shortCountMessage (int mode)
    {
        if (mode == 0)
            return "Hmm, no sound reached Skerrow. Check the input and press START.";

        // Mode 0 has already returned, so this covers the vowels, 1 to 5; what is left after it
        // are the hits.
        if (mode <= 5)
            return "I didn't catch a steady note. Sing a little louder, closer to the mic, and press START.";

        return "I heard fewer than two hits. Try again a bit louder.";
    }
}

//==============================================================================
TasteTest::TasteTest (Processor& p)
    : processor (p)
{
    for (auto* b : { &startButton, &skipButton, &closeButton })
        addAndMakeVisible (b);

    startButton.setColour (juce::TextButton::buttonColourId, Palette::yellow);
    skipButton.setColour (juce::TextButton::buttonColourId, Palette::periwinkle);
    closeButton.setColour (juce::TextButton::buttonColourId, lightenedSlate());

    startButton.onClick = [this] { startOrSave(); };
    skipButton.onClick = [this] { skipStep(); };
    closeButton.onClick = [this] { close(); };

    setWantsKeyboardFocus (true);
    setTitle ("Taste Test calibration");

    // The profile being calibrated is the setup chosen when the page is built; a later change of
    // "mic" does not move it.
    target = (int) processor.rawValue ("mic");

    // Zero passes isPositiveAndBelow, so it needs its own test. Both zero and an out-of-range
    // value fall back to setup 3, which keeps target usable as an index into the setup names.
    if (target == 0 || ! juce::isPositiveAndBelow (target, numMicSetups))
        target = 3;

    // Starting from the stored profile means that a skipped step keeps the values loaded here.
    profile = loadMicProfile (target);
    refreshButtons();
}

TasteTest::~TasteTest()
{
    stopTimer();

    // Leaving the wizard in any way ends a capture: the output would stay silent.
    processor.engine.setCaptureMode (-1);
}

//==============================================================================
void TasteTest::refreshButtons()
{
    progress = 0.0f;
    startButton.setButtonText (step >= numTasteTestSteps ? "SAVE" : "START");
    skipButton.setEnabled (step < numTasteTestSteps);
    // The cached layer contains the step's title, instruction and number, so a change of step must
    // discard it; a repaint alone would show the old texts.
    staticLayer.invalidate();
    repaint();
}

void TasteTest::startOrSave()
{
    // This test comes before any use of the table: on the closing page step is one past the last
    // row.
    if (step >= numTasteTestSteps)
    {
        saveProfile();
        return;
    }

    // A second press during a measurement is ignored, so it cannot restart the clock or the
    // capture.
    if (running)
        return;

    running = true;
    stepStart = clock();
    progress = 0.0f;

    // A new capture: the count restarts, and values measured before cannot pass as this step's.
    processor.engine.setCaptureMode (tasteTestSteps[(size_t) step].mode);
    message = "Listening...";
    startTimer (timerIntervalMs);
    repaint();
}

void TasteTest::skipStep()
{
    processor.engine.setCaptureMode (-1);
    running = false;
    stopTimer();

    // The hint was about the step left behind ("...press START"), not the next one.
    message = {};

    // The index stops at the closing page, however often this is called.
    if (step < numTasteTestSteps)
        ++step;

    refreshButtons();
}

void TasteTest::close()
{
    // Closing writes no profile, but a gate parameter already set by a finished room step stays as
    // it is.
    processor.engine.setCaptureMode (-1);
    running = false;
    stopTimer();

    if (onClose != nullptr)
        onClose();
}

void TasteTest::timerCallback()
{
    if (! running)
        return;

    // The index is valid because running is set only after startOrSave has ruled out the closing
    // page.
    const auto& s = tasteTestSteps[(size_t) step];
    // The elapsed share of the step, held at 1 when a tick comes late. 1500 ms into a 3 second
    // step gives 0.5.
    progress = (float) juce::jmin ((clock() - stepStart) / (s.seconds * 1000.0), 1.0);
    repaint();

    if (progress < 1.0f)
        return;

    finishStep();
}

// Judges the finished capture. Every rejection returns before step is raised, so START measures
// the same step again, and the profile is untouched.
void TasteTest::finishStep()
{
    running = false;
    stopTimer();

    const auto& s = tasteTestSteps[(size_t) step];
    float a = 0.0f, b = 0.0f;
    int32_t count = 0;
    const bool heard = processor.engine.readCapture (s.mode, a, b, count);
    processor.engine.setCaptureMode (-1);

    // Values still belonging to another capture mean no block ran during the step.
    if (! heard)
    {
        message = "No audio is reaching Skerrow. Start the audio (press play or open the app's input) and press START.";
        repaint();
        return;
    }

    // Too few readings make the values unreliable, and a NaN or infinity must not reach the
    // profile or the gate parameter.
    if (count < s.minimumCount || ! std::isfinite (a) || ! std::isfinite (b))
    {
        message = shortCountMessage (s.mode);
        repaint();
        return;
    }

    // Digital silence (no device, or a muted one) is no room tone: the gate stays.
    if (s.mode == 0 && a <= silentRoomDb)
    {
        message = shortCountMessage (s.mode);
        repaint();
        return;
    }

    if (s.mode == 0)
    {
        // The gate sits 10 dB above the room, within -72 to -24 dB. A room at -60 dB gives -50;
        // one at -90 dB would give -80 and is raised to -72.
        const float gate = juce::jlimit (-72.0f, -24.0f, a + 10.0f);
        profile.gate = gate;
        setParameterPlain (processor.parameters, "gate", gate);
        message = "Room at " + juce::String (a) + " dB: the gate is now " + juce::String (gate) + " dB.";
    }
    else if (s.mode <= 5)
    {
        // Modes start at 1 for the vowels, so "ah" goes to index 0 and "oo" to index 4.
        profile.calibration.f1[(size_t) (s.mode - 1)] = a;
        profile.calibration.f2[(size_t) (s.mode - 1)] = b;
        message = "Got it: " + juce::String (a) + " / " + juce::String (b) + " Hz.";
    }
    else
    {
        // Modes 6, 7 and 8 become indices 0, 1 and 2 for kick, snare and hi-hat.
        profile.calibration.low[(size_t) (s.mode - 6)] = a;
        profile.calibration.high[(size_t) (s.mode - 6)] = b;
        message = "Got " + juce::String (count) + " hits.";
    }

    ++step;
    refreshButtons();
}

void TasteTest::saveProfile()
{
    // These two follow the parameters as they stand at SAVE. The gate is not read again: it is the
    // measured one or, without a room measurement, the loaded one.
    profile.hp = processor.rawValue ("hp", profile.hp);
    profile.input = (int32_t) processor.rawValue ("input", (float) profile.input);
    profile.calibrated = true;
    profile.when = juce::Time::getCurrentTime().toISO8601 (false);

    const bool saved = saveMicProfile (profile, target);

    // The measurement is applied from memory: after a failed write the file still
    // holds the old profile. Marking the setup as applied keeps the Processor's
    // timer from re-reading that file when "mic" changes below.
    processor.appliedMicSetup = target;
    processor.applyMicProfile (profile);
    setParameterPlain (processor.parameters, "mic", (float) target);

    // The page stays open on the closing step, so the next press of SAVE runs this method again
    // with the same measurements.
    if (! saved)
    {
        message = "Couldn't save the mic profile, so it is in use for now only. Press SAVE to try again.";
        repaint();
        return;
    }

    if (onClose != nullptr)
        onClose();
}

//==============================================================================
juce::Rectangle<int> TasteTest::getCardArea() const noexcept
{
    // Centred in the page; the buttons, the texts and the ring are all placed relative to this
    // card.
    return { (getWidth() - cardWidth) / 2, (getHeight() - cardHeight) / 2, cardWidth, cardHeight };
}

void TasteTest::resized()
{
    const auto card = getCardArea();
    const int x0 = card.getX(), y0 = card.getY();

    startButton.setBounds (x0 + 24, y0 + 330, 200, 46);
    skipButton.setBounds (x0 + 234, y0 + 330, 120, 46);
    closeButton.setBounds (x0 + 416, y0 + 330, 120, 46);
}

// Draws what depends only on the size, the step and the target. Anything that changes while a step
// runs belongs in paint, since this picture is kept until it is invalidated.
void TasteTest::paintStaticLayer (juce::Graphics& g)
{
    const auto card = getCardArea().toFloat();
    const float x0 = card.getX(), y0 = card.getY();
    const bool done = step >= numTasteTestSteps;

    drawTovelPanel (g, card, {}, Palette::yellow);
    drawOutlinedTitle (g, "TASTE TEST", { x0 + 30.0f, y0 + 24.0f, 500.0f, 44.0f }, 34.0f);

    g.setColour (Palette::lavenderGrey);
    // The jmin keeps the closing page from counting one step beyond the total.
    g.setFont (morvel::boldFont (13.0f));
    g.drawText ("Saving to: " + micSetupNames()[target] + "   (step " + juce::String (juce::jmin (step + 1, numTasteTestSteps))
                    + " of " + juce::String (numTasteTestSteps) + ")",
                juce::Rectangle<float> (x0 + 30.0f, y0 + 70.0f, 500.0f, 20.0f), juce::Justification::centredLeft, true);

    g.setColour (Palette::cream);
    g.setFont (morvel::blackFont (26.0f));
    g.drawText (done ? juce::String ("All done!") : juce::String (tasteTestSteps[(size_t) step].name),
                juce::Rectangle<float> (x0 + 30.0f, y0 + 110.0f, 500.0f, 34.0f), juce::Justification::centredLeft, true);

    g.setColour (Palette::lavenderGrey);
    g.setFont (morvel::boldFont (16.0f));
    g.drawFittedText (done ? juce::String ("Your mic, room and voice are saved in this mic profile. Press SAVE to use it.")
                           : juce::String (tasteTestSteps[(size_t) step].instruction),
                      juce::Rectangle<float> (x0 + 30.0f, y0 + 150.0f, 500.0f, 60.0f).toNearestInt(),
                      juce::Justification::topLeft, 3, noSqueezing);
}

// Dims the page, then draws the cached card, then the ring and the message on top. Those two are
// drawn afresh each time, so timer ticks and new hints need just a repaint.
void TasteTest::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x99));

    const auto card = getCardArea();
    // The card's shadow, corner bursts and drips reach up to about 25 px outside it.
    staticLayer.draw (g, card.expanded (30), [this] (juce::Graphics& lg) { paintStaticLayer (lg); }, this);

    const float x0 = (float) card.getX(), y0 = (float) card.getY();
    const juce::Point<float> centre (x0 + 470.0f, y0 + 250.0f);
    const float radius = 40.0f;

    juce::Path ring;
    ring.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, 0.0f, juce::MathConstants<float>::twoPi, true);
    g.setColour (Palette::slate);
    g.strokePath (ring, juce::PathStrokeType (10.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    if (progress > 0.0f)
    {
        juce::Path arc;
        // Angles run clockwise from the top, so a progress of 0.25 ends the arc at three o'clock.
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, 0.0f, progress * juce::MathConstants<float>::twoPi, true);
        g.setColour (Palette::pink);
        g.strokePath (arc, juce::PathStrokeType (10.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    g.setColour (Palette::cream);
    g.setFont (morvel::boldFont (14.0f));
    g.drawFittedText (message, juce::Rectangle<int> ((int) x0 + 30, (int) y0 + 220, 360, 60), juce::Justification::topLeft, 3,
                      noSqueezing);
}

} // namespace skerrow::ui
