#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>

namespace skerrow::platform
{

/** True when a MIDI input may be enabled without the user asking for it.

    Loop-back cables, this product's own ports and DAW ports are never enabled
    automatically (so the product cannot feed its own output back into itself),
    and neither are the system's own ports: the ALSA sequencer's client 0, the
    "Midi Through" loop-back and the kernel's virtual "VirMIDI" ports.
*/
bool isAutoEnableMidiInput (const juce::MidiDeviceInfo& device);

/** One change that a scan of the MIDI inputs asks for. */
struct MidiInputChange
{
    juce::String identifier;
    bool enable = false;

    bool operator== (const MidiInputChange& other) const noexcept
    {
        return identifier == other.identifier && enable == other.enable;
    }
};

/** Works out what one scan of the MIDI inputs changes, without touching any device.

    Every input not yet in seenMidiInputs (identifiers, case-sensitive) is added to it
    and, when isAutoEnableMidiInput allows it and it is not already enabled, enabled.
    An input the scan has seen before is left alone, so one the user disabled stays
    disabled for the rest of the run.

    An input that was seen and is still enabled but has disappeared is disabled (the
    device manager would otherwise keep the dead connection open and count it as
    enabled, leaving a replugged keyboard deaf), dropped from seenMidiInputs and
    kept in enabledWhenVanished. When it returns it is enabled again, whatever the
    exclusions, since the user had it on (a DAW port or loop-back cable enabled by
    hand survives a short drop-out). Seen inputs that vanish while disabled stay
    remembered, so they stay off when they return.

    @param available            the inputs present now, in the system's order
    @param isEnabled            whether an input (by identifier) is enabled now
    @param seenMidiInputs       the identifiers examined so far in this run; updated
    @param enabledWhenVanished  the identifiers that were enabled when they vanished; updated
    @returns the changes to apply, in order
*/
juce::Array<MidiInputChange> planMidiInputScan (const juce::Array<juce::MidiDeviceInfo>& available,
                                                const std::function<bool (const juce::String&)>& isEnabled,
                                                juce::StringArray& seenMidiInputs,
                                                juce::StringArray& enabledWhenVanished);

} // namespace skerrow::platform
