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
    queue.push (offset, 0xB0 | sent.channel, sent.number, value);
    sent.value = value;
    sent.raised = value > 0;
}

void VoiceEngine::releaseController (int controller, int offset, MidiEventQueue& queue) noexcept
{
    const auto where = sentControllers[(size_t) controller];

    if (! where.raised)
        return;

    queue.push (offset, 0xB0 | where.channel, where.number, 0);

    // Two controllers set to one number share what the receiver holds there.
    for (auto& sent : sentControllers)
    {
        if (sent.channel == where.channel && sent.number == where.number)
        {
            sent.value = 0;
            sent.raised = false;
        }
    }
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

        releaseController (c, offset, queue);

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
