/*
 * Shows one zone of a caller's list in number boxes, a mode box and a toggle button, and writes
 * edits straight back into that list. setZone stores the list pointer, index and sample details,
 * then fill converts the zone's values for display. In the other direction, the control callbacks
 * reach fieldChanged, modeChanged or releaseClicked, which look the zone up again, write to it and
 * call onChange. The filling flag stops those handlers from treating a display refresh as an edit.
 */
#include "ZoneInspector.h"

#include "editor/Palette.h"
#include "kit/KitFonts.h"

namespace skerrow::ui
{

namespace
{
    struct FieldSpec
    {
        const char* caption;
        double minimum, maximum, step;
    };

    // Indexed by the Field enum, so the rows must keep its order.
    constexpr FieldSpec fieldSpecs[ZoneInspector::numFields]
    {
        { "Root", 0, 127, 1 },
        { "Low key", 0, 127, 1 },
        { "High key", 0, 127, 1 },
        { "Low vel", 1, 127, 1 },
        { "High vel", 1, 127, 1 },
        { "Gain dB", -48, 24, 0.1 },
        { "Tune cents", -1200, 1200, 1 },
        { "Pan", -1, 1, 0.01 },
        { "Start %", 0, 100, 0.01 },
        { "End %", 0, 100, 0.01 },
        { "Loop start %", 0, 100, 0.01 },
        { "Loop end %", 0, 100, 0.01 },
        { "Crossfade ms", 0, 2000, 1 }
    };

    // Relies on startField and everything after it in the enum needing the decoded sample. That
    // includes the crossfade, though it converts through the sample rate, not the length.
    bool isPositionField (int field) noexcept
    {
        return field >= ZoneInspector::startField;
    }
}

ZoneInspector::ModeBox::ModeBox()
{
    // A call to lookAndFeelChanged() made while the base class is being constructed can't reach
    // the override below, so the first label is adjusted here.
    widenText();
}

void ZoneInspector::ModeBox::lookAndFeelChanged()
{
    // The box makes a new text label for every look.
    juce::ComboBox::lookAndFeelChanged();
    widenText();
}

void ZoneInspector::ModeBox::widenText()
{
    for (auto* child : getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
        {
            label->setBorderSize ({ 1, 0, 1, 6 });      // the right margin keeps it off the chevron
            label->setMinimumHorizontalScale (0.6f);
        }
}

ZoneInspector::ZoneInspector()
{
    for (int i = 0; i < numFields; ++i)
    {
        const auto& spec = fieldSpecs[i];
        auto* s = sliders.add (new juce::Slider (juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft));
        s->setTitle (spec.caption);
        s->setRange (spec.minimum, spec.maximum, spec.step);
        s->setColour (juce::Slider::textBoxBackgroundColourId, Palette::slate);
        s->onValueChange = [this, i] { fieldChanged (i); };
        addAndMakeVisible (s);
        labels.add (spec.caption);
    }

    modeBox.addItem ("One-shot", 1);
    modeBox.addItem ("Sustain", 2);
    modeBox.addItem ("Loop", 3);
    modeBox.addItem ("Crossfade Loop", 4);
    modeBox.setTitle ("Play mode");
    modeBox.onChange = [this] { modeChanged(); };
    addAndMakeVisible (modeBox);

    releaseButton.setClickingTogglesState (true);
    releaseButton.setColour (juce::TextButton::buttonColourId, Palette::hotPink);
    releaseButton.onClick = [this] { releaseClicked(); };
    addAndMakeVisible (releaseButton);

    // No zone is set yet, so this leaves the panel disabled and its boxes blank.
    fill();
}

ZoneInspector::~ZoneInspector() = default;

// Looks the element up on every call, so a list that reallocates or shrinks leaves no stale
// element pointer here. The list itself isn't owned and must outlive its use.
Zone* ZoneInspector::getZone() const noexcept
{
    if (zones == nullptr || zoneIndex < 0 || zoneIndex >= (int) zones->size())
        return nullptr;

    return &(*zones)[(size_t) zoneIndex];
}

void ZoneInspector::setZone (std::vector<Zone>* newZones, int index, int frames, double rate)
{
    zones = newZones;
    zoneIndex = index;
    decoded = frames > 0;
    // At least 1, because fill divides by it.
    sampleLength = juce::jmax (1, frames);
    sampleRate = rate > 0.0 ? rate : 44100.0;
    fill();
}

void ZoneInspector::fill()
{
    auto* z = getZone();
    const juce::ScopedValueSetter<bool> guard (filling, true);

    setEnabled (z != nullptr);

    for (int i = startField; i < numFields; ++i)
        sliders[i]->setEnabled (decoded);

    // Without a zone the boxes show nothing, not the numbers of a zone that is gone.
    for (auto* s : sliders)
    {
        // An empty function brings back the slider's own number formatting.
        s->textFromValueFunction = z != nullptr ? std::function<juce::String (double)>()
                                                : [] (double) { return juce::String(); };
        // Setting a slider to the value it already holds doesn't refresh its text, so a box
        // blanked earlier needs this explicit update.
        s->updateText();
    }

    if (z == nullptr)
    {
        // Id 0 means no selection in a ComboBox, which is why the item ids start at 1 and
        // modeChanged ignores anything lower.
        modeBox.setSelectedId (0, juce::dontSendNotification);
        releaseButton.setToggleState (false, juce::dontSendNotification);
    }
    else
    {
        const auto set = [this] (int field, double value)
        {
            sliders[field]->setValue (value, juce::dontSendNotification);
        };

        const double length = (double) sampleLength;

        set (rootField, z->root);
        set (lowKeyField, z->lowKey);
        set (highKeyField, z->highKey);
        set (lowVelField, z->lowVel);
        set (highVelField, z->highVel);
        set (gainField, z->gain);
        set (tuneField, z->tune);
        set (panField, z->pan);
        set (startField, z->start * 100.0 / length);
        // An end of 0 stands for the end of the sample and shows as 100 %. The loop end works the
        // same way.
        set (endField, (z->end > 0 ? z->end : sampleLength) * 100.0 / length);
        set (loopStartField, z->loopStart * 100.0 / length);
        set (loopEndField, (z->loopEnd > 0 ? z->loopEnd : sampleLength) * 100.0 / length);
        // Stored in frames, shown in milliseconds: 441 frames at 44100 Hz give 10 ms.
        set (crossfadeField, z->crossfade * 1000.0 / sampleRate);

        // Modes 0 to 3 map to item ids 1 to 4; a mode outside that range shows as the nearest one.
        modeBox.setSelectedId (juce::jlimit (0, 3, z->mode) + 1, juce::dontSendNotification);
        releaseButton.setToggleState (z->release, juce::dontSendNotification);
    }

    repaint();
}

void ZoneInspector::fieldChanged (int field)
{
    auto* z = getZone();

    if (filling || z == nullptr)
        return;

    // Without a decoded sample a percentage has nothing to be a share of.
    if (isPositionField (field) && ! decoded)
        return;

    const double value = sliders[field]->getValue();
    // Drops the fraction: 33.33 % of 44100 frames is 14698.53, stored as 14698.
    const auto frames = [this, value] { return (int) (value / 100.0 * (double) sampleLength); };

    switch (field)
    {
        case rootField:         z->root = (int) value; break;
        // The low key pushes the high key up: with a high key of 60, entering 72 makes both 72.
        case lowKeyField:       z->lowKey = (int) value; z->highKey = juce::jmax (z->lowKey, z->highKey); break;
        case highKeyField:      z->highKey = juce::jmax (z->lowKey, (int) value); break;
        case lowVelField:       z->lowVel = (int) value; z->highVel = juce::jmax (z->lowVel, z->highVel); break;
        case highVelField:      z->highVel = juce::jmax (z->lowVel, (int) value); break;
        case gainField:         z->gain = (float) value; break;
        case tuneField:         z->tune = (float) value; break;
        case panField:          z->pan = (float) value; break;
        case startField:        z->start = frames(); break;
        case endField:          z->end = frames(); break;
        case loopStartField:    z->loopStart = frames(); break;
        case loopEndField:      z->loopEnd = frames(); break;
        case crossfadeField:    z->crossfade = (int) (value / 1000.0 * sampleRate); break;
        default:                return;
    }

    // A low bound that passed the high one moved it: show where it went.
    if (field == lowKeyField || field == lowVelField)
    {
        const juce::ScopedValueSetter<bool> guard (filling, true);
        sliders[highKeyField]->setValue (z->highKey, juce::dontSendNotification);
        sliders[highVelField]->setValue (z->highVel, juce::dontSendNotification);
    }

    if (onChange)
        onChange();
}

void ZoneInspector::modeChanged()
{
    auto* z = getZone();

    if (filling || z == nullptr || modeBox.getSelectedId() < 1)
        return;

    z->mode = modeBox.getSelectedId() - 1;

    if (onChange)
        onChange();
}

void ZoneInspector::releaseClicked()
{
    auto* z = getZone();

    if (filling || z == nullptr)
        return;

    // The button flips its state before onClick runs, so this is already the new value.
    z->release = releaseButton.getToggleState();

    if (onChange)
        onChange();
}

void ZoneInspector::resized()
{
    // Five columns with four 10 px gaps: a width of 540 gives 100 px each.
    const int a = (getWidth() - 40) / 5;

    // Rows are 46 px apart, starting 16 px down to leave room for the captions. The last box,
    // index 12, lands in column 2 at y = 108, so the mode box and button below take columns 3 and
    // 4 of that row.
    for (int i = 0; i < numFields; ++i)
        sliders[i]->setBounds ((a + 10) * (i % 5), (i / 5) * 46 + 16, a, 26);

    modeBox.setBounds (a * 3 + 30, 108, a, 26);
    releaseButton.setBounds (a * 4 + 40, 104, a, 34);
    // The captions take their positions from the bounds just set.
    captions.invalidate();
}

void ZoneInspector::paintCaptions (juce::Graphics& g)
{
    g.setColour (Palette::lavenderGrey);
    g.setFont (morvel::blackFont (12.0f));

    for (int i = 0; i < numFields; ++i)
    {
        const auto b = sliders[i]->getBounds();
        g.drawText (labels[i], b.getX(), b.getY() - 15, b.getWidth(), 14, juce::Justification::centredLeft, true);
    }

    const auto m = modeBox.getBounds();
    g.drawText ("Play mode", m.getX(), m.getY() - 15, m.getWidth(), 14, juce::Justification::centredLeft, true);
}

void ZoneInspector::paint (juce::Graphics& g)
{
    captions.draw (g, getLocalBounds(), [this] (juce::Graphics& lg) { paintCaptions (lg); }, this);
}

} // namespace skerrow::ui
