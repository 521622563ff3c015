#include "VoiceEngine.h"

#include <algorithm>

namespace skerrow
{

//==============================================================================
int VoiceEngine::controllerNumber (int controller) const noexcept
{
    switch (controller)
    {
        case padXController:    return vowelOn && ccX >= 0 ? std::min ((int) ccX, 127) : -1;
        case padYController:    return vowelOn && ccY >= 0 ? std::min ((int) ccY, 127) : -1;
        case envController:     return ccEnv >= 0 ? std::min ((int) ccEnv, 127) : -1;
        default:                break;
    }

    return vowelOn && ccVowel >= 0 ? std::min ((int) ccVowel + controller - firstVowelController, 127) : -1;
}

void VoiceEngine::sendController (int controller, int offset, MidiEventQueue& queue, int value) noexcept
{
    auto& sent = sentControllers[(size_t) controller];

    // What is remembered as sent is what went out: a dropped value is sent again.
    if (! queue.push (offset, 0xB0 | sent.channel, sent.number, value))
        return;

    sent.value = value;
    sent.raised = value > 0;
}

bool VoiceEngine::releaseController (int controller, int offset, MidiEventQueue& queue) noexcept
{
    const auto where = sentControllers[(size_t) controller];

    if (! where.raised)
        return true;

    if (! queue.push (offset, 0xB0 | where.channel, where.number, 0))
        return false;

    // Two controllers set to one number share what the receiver holds there.
    for (auto& sent : sentControllers)
    {
        if (sent.channel == where.channel && sent.number == where.number)
        {
            sent.value = 0;
            sent.raised = false;
        }
    }

    return true;
}

void VoiceEngine::releaseMovedControllers (int offset, MidiEventQueue& queue) noexcept
{
    const int midiChannel = std::clamp ((int) channel, 0, 15);

    for (int c = 0; c < numControllers; ++c)
    {
        const int number = controllerNumber (c);
        auto& sent = sentControllers[(size_t) c];

        if (sent.number == number && sent.channel == midiChannel)
            continue;

        // Where the 0 finds the queue full, the controller moves at the next call.
        if (! releaseController (c, offset, queue))
            continue;

        // Nothing is known of what the receiver holds at the new place.
        sent.channel = midiChannel;
        sent.number = number;
        sent.value = -1;
        sent.raised = false;
    }
}

void VoiceEngine::releaseControllers (int offset, MidiEventQueue& queue) noexcept
{
    for (int c = 0; c < numControllers; ++c)
        releaseController (c, offset, queue);
}

} // namespace skerrow
