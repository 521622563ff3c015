#include "TouchPlate.h"

#include "core/Processor.h"
#include "editor/Palette.h"
#include "kit/KitFonts.h"

namespace skerrow::ui
{

TouchPlate::TouchPlate (Processor& p, int number)
    : processor (p), plateNumber (number)
{
    random.setSeedRandomly();
    setTitle ("Gold touch plate " + juce::String (plateNumber) + ": hold to play the sound through it");
    setWantsKeyboardFocus (true);
}

TouchPlate::~TouchPlate()
{
    // The page is going: nothing may be told, but the effect must not stay on.
    if (held)
        endHold (false);
}

//==============================================================================
void TouchPlate::press (juce::Point<float> position)
{
    // The time and position are stored before update because it computes from both. Calling it
    // here makes the sound react at once instead of one timer period later.
    held = true;
    touch = position;
    pressTime = clock();
    update();
    startTimer (33);
}

void TouchPlate::release()
{
    endHold (true);
}

void TouchPlate::endHold (bool notify)
{
    held = false;
    stopTimer();
    processor.station.plate.active = 0.0f;
    readout = {};
    touchShown = false;

    if (notify)
    {
        if (onChange != nullptr)
            onChange();

        repaint();
    }
}

void TouchPlate::update()
{
    const float h = juce::jmin ((float) (clock() - pressTime) / 1500.0f, 1.0f);
    const float height = getHeight() < 2 ? 1.0f : (float) getHeight();
    const float y = juce::jlimit (0.0f, 1.0f, touch.y / height);
    const float r = random.nextFloat();
    const float x = juce::jlimit (0.2f, 1.0f, 1.0f - 0.5f * h - 0.4f * y + 0.04f * (r - 0.5f));
    const float staticAmount = 1.0f - x;
    const float filter = (x - 0.2f) / 0.8f * 9000.0f + 300.0f;
    const float p = 3.0f * staticAmount / 0.8f;
    const float pulses = plateNumber == 9 ? 9.0f - p : 3.0f + p;
    const float feedback = juce::jmin (0.6f * staticAmount + 0.3f, 0.84f);

    auto& plate = processor.station.plate;
    plate.staticAmount = staticAmount;
    plate.cutoff = filter;
    plate.rate = pulses;
    plate.feedback = feedback;
    plate.active = 1.0f;    // last: the audio side never starts on stale values

    readout = "Static " + juce::String (juce::roundToInt (staticAmount * 100.0f)) + "%   Filter "
            + juce::String (juce::roundToInt (filter)) + " Hz\n"
            + juce::String (pulses, 1) + " pulses a second   Feedback " + juce::String (feedback, 2);

    if (onChange != nullptr)
        onChange();

    // The values change on every tick; the picture only when the touch moves.
    if (! touchShown || touch != shownTouch)
    {
        touchShown = true;
        shownTouch = touch;
        repaint();
    }
}

//==============================================================================
void TouchPlate::mouseDown (const juce::MouseEvent& e)
{
    press (e.position);
}

void TouchPlate::mouseDrag (const juce::MouseEvent& e)
{
    // The press time is left alone, so moving the touch changes the height without restarting the
    // build-up.
    touch = e.position;
    update();
}

void TouchPlate::mouseUp (const juce::MouseEvent&)
{
    release();
}

bool TouchPlate::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();

    if ((code != juce::KeyPress::spaceKey && code != juce::KeyPress::returnKey)
        || key.getModifiers().isAnyModifierKeyDown())
        return false;

    // A key held down repeats its press; only a fresh press toggles.
    if (latchKey == code)
    {
        const bool stillDown = latchReleaseTime < 0.0 || clock() - latchReleaseTime < keyRepeatGapMs;
        latchReleaseTime = -1.0;

        if (stillDown)
            return true;
    }

    latchKey = code;
    latchReleaseTime = -1.0;

    if (held)
        release();
    else
        press ({ (float) getWidth() / 2.0f, (float) getHeight() / 2.0f });

    return true;
}

bool TouchPlate::keyStateChanged (bool)
{
    // The latch is kept: a press that follows at once is the key's auto-repeat.
    if (latchKey != 0 && latchReleaseTime < 0.0 && ! juce::KeyPress::isKeyCurrentlyDown (latchKey))
        latchReleaseTime = clock();

    return false;
}

void TouchPlate::focusLost (FocusChangeType)
{
    latchKey = 0;
    latchReleaseTime = -1.0;

    if (held)
        release();
}

void TouchPlate::timerCallback()
{
    update();
}

//==============================================================================
TouchPlate::Geometry TouchPlate::geometry() const noexcept
{
    Geometry p;
    p.side = (float) juce::jmax (0, juce::jmin (getWidth() - 20, getHeight() - 20));
    p.square = juce::Rectangle<float> (p.side, p.side).withCentre (getLocalBounds().reduced (10).toFloat().getCentre());
    p.face = { p.square.getX() + 0.07f * p.side, p.square.getY() + 0.07f * p.side, 0.86f * p.side, 0.86f * p.side };
    return p;
}

void TouchPlate::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    const bool whileHeld = held;
    (whileHeld ? heldFace : idleFace).draw (g, bounds, [this, whileHeld] (juce::Graphics& lg) { paintFace (lg, whileHeld); }, this);

    if (held)
    {
        const float side = geometry().side;
        g.setColour (juce::Colour (0x60FFFFFF));
        g.fillEllipse (juce::Rectangle<float> (0.24f * side, 0.24f * side).withCentre (touch));
    }

    numberLayer.draw (g, bounds, [this] (juce::Graphics& lg) { paintNumber (lg); }, this);
}

void TouchPlate::paintFace (juce::Graphics& g, bool whileHeld) const
{
    const auto p = geometry();
    const auto centre = p.square.getCentre();

    const auto glow = Palette::yellow.withAlpha (whileHeld ? 0.6f : 0.24f);
    g.setGradientFill (juce::ColourGradient (glow, centre, Palette::yellow.withAlpha (0.0f),
                                             centre.translated (0.62f * p.side, 0.0f), true));
    g.fillEllipse (p.square.getX() - 0.1f * p.side, p.square.getY() - 0.1f * p.side, 1.2f * p.side, 1.2f * p.side);

    g.setColour (Palette::ink);
    g.fillEllipse (p.square);

    const float fx = p.face.getX(), fy = p.face.getY(), d = p.face.getWidth();
    juce::ColourGradient face (juce::Colour (0xFFFFF3C0), fx + 0.3f * d, fy + 0.22f * d,
                               juce::Colour (0xFFA8781F), fx + d, fy + d, true);
    face.addColour (0.5, juce::Colour (0xFFF2C14E));
    g.setGradientFill (face);
    g.fillEllipse (p.face);

    g.setColour (juce::Colour (0x70FFFFFF));
    g.drawEllipse (fx + 4.0f, fy + 4.0f, d - 8.0f, d - 8.0f, 2.0f);
}

void TouchPlate::paintNumber (juce::Graphics& g) const
{
    const auto p = geometry();

    g.setFont (morvel::blackFont (0.44f * p.side));
    g.setColour (juce::Colour (0x70603000));
    g.drawText (juce::String (plateNumber), p.face.translated (2.0f, 3.0f).toNearestInt(), juce::Justification::centred, false);
    g.setColour (juce::Colour (0xFFFFF8DC));
    g.drawText (juce::String (plateNumber), p.face.toNearestInt(), juce::Justification::centred, false);
}

} // namespace skerrow::ui
