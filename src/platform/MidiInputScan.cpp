/*
 * Judges which MIDI inputs may be switched on unasked and turns one scan into a list of changes.
 * The plan makes two passes: inputs that vanished while enabled come first, newly present ones
 * second, so disables precede enables in the result. The caller's lists are updated as if the
 * changes were carried out, so a change that is not applied is not offered again by the next scan.
 */
#include "MidiInputScan.h"

namespace skerrow::platform
{

namespace
{
    // Compared against the lower-cased device name. " daw" keeps its space so that
    // names merely containing the letters (e.g. "Shadow") are not caught.
    constexpr const char* productExclusions[] = { "skerrow", "loopmidi", " daw", "incontrol", "iac driver" };

    // The ALSA sequencer's own ports and the kernel's loop-back and virtual ports.
    constexpr const char* systemPortExclusions[] = { "midi through", "virmidi" };

    // The test is on the prefix, so "0-1" matches while "10-0" does not.
    bool isSystemClientPort (const juce::String& identifier)
    {
        // JUCE names ALSA sequencer ports "<client>-<port>"; client 0 is the system
        // (timer and announce ports).
        return identifier.startsWith ("0-");
    }

    // The search is case-sensitive, so the name and the texts must both be lower case.
    bool containsAny (const juce::String& lowerName, const char* const* texts, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            if (lowerName.contains (texts[i]))
                return true;

        return false;
    }
}

bool isAutoEnableMidiInput (const juce::MidiDeviceInfo& device)
{
    const auto name = device.name.toLowerCase();

    if (containsAny (name, productExclusions, std::size (productExclusions)))
        return false;

    if (containsAny (name, systemPortExclusions, std::size (systemPortExclusions)))
        return false;

    return ! isSystemClientPort (device.identifier);
}

juce::Array<MidiInputChange> planMidiInputScan (const juce::Array<juce::MidiDeviceInfo>& available,
                                                const std::function<bool (const juce::String&)>& isEnabled,
                                                juce::StringArray& seenMidiInputs,
                                                juce::StringArray& enabledWhenVanished)
{
    juce::Array<MidiInputChange> changes;

    const auto isPresent = [&available] (const juce::String& identifier)
    {
        for (auto& device : available)
            if (device.identifier == identifier)
                return true;

        return false;
    };

    // Removing an entry shifts the next one into slot i, so i advances only when nothing was
    // removed.
    for (int i = 0; i < seenMidiInputs.size();)
    {
        const auto identifier = seenMidiInputs[i];

        if (! isPresent (identifier) && isEnabled (identifier))
        {
            changes.add ({ identifier, false });
            seenMidiInputs.remove (i);
            enabledWhenVanished.addIfNotAlreadyThere (identifier);
        }
        else
        {
            ++i;
        }
    }

    for (auto& device : available)
    {
        if (seenMidiInputs.contains (device.identifier))
            continue;

        // Marked before the decision, so an identifier listed twice in one scan yields at most one
        // change.
        seenMidiInputs.add (device.identifier);

        // Must be read before the next line removes the entry.
        const bool wasOnWhenItVanished = enabledWhenVanished.contains (device.identifier);
        enabledWhenVanished.removeString (device.identifier);

        // A port named "loopMIDI Port" fails the name check, yet is enabled here if it was on when
        // it vanished.
        if ((wasOnWhenItVanished || isAutoEnableMidiInput (device)) && ! isEnabled (device.identifier))
            changes.add ({ device.identifier, true });
    }

    return changes;
}

} // namespace skerrow::platform
