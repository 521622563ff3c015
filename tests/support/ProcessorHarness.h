#pragma once

#include "core/Parameters.h"
#include "core/Processor.h"

#include <vector>

namespace skerrow::test
{

/** One short MIDI message as the tests compare them. */
struct Msg
{
    int position, status, data1, data2;

    bool operator== (const Msg& o) const
    {
        return position == o.position && status == o.status && data1 == o.data1 && data2 == o.data2;
    }
};

inline std::vector<Msg> messagesOf (const juce::MidiBuffer& midi)
{
    std::vector<Msg> out;

    for (const auto m : midi)
        out.push_back ({ m.samplePosition, m.data[0], m.numBytes > 1 ? m.data[1] : 0, m.numBytes > 2 ? m.data[2] : 0 });

    return out;
}

inline std::vector<Msg> messagesOf (const MidiEventQueue& queue)
{
    std::vector<Msg> out;

    for (const auto& e : queue)
        out.push_back ({ e.offset(), e.status(), e.data1(), e.data2() });

    return out;
}

/** Only the messages with the given status: the tests mark their own messages
    with statuses the voice engine never sends.
*/
inline std::vector<Msg> withStatus (const std::vector<Msg>& all, int status)
{
    std::vector<Msg> out;

    for (const auto& m : all)
        if (m.status == status)
            out.push_back (m);

    return out;
}

inline void setPlain (Processor& p, const char* id, float value)
{
    setParameterPlain (p.parameters, id, value);
}

inline float plainOf (Processor& p, const char* id)
{
    return p.parameters.getRawParameterValue (id)->load();
}

/** A play head whose position carries the given tempo, or no tempo at all. */
struct FakePlayHead  : public juce::AudioPlayHead
{
    juce::Optional<double> bpm;
    bool hasPosition = true;

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};

        PositionInfo info;
        info.setBpm (bpm);
        return info;
    }
};

} // namespace skerrow::test
