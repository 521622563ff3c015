#include "VoiceEngine.h"

#include "core/VoiceEngineHelpers.h"

#include <algorithm>
#include <cmath>

namespace skerrow
{

using voiceengine::toDb;

//==============================================================================
void VoiceEngine::classifyHit (int offset, MidiEventQueue& queue, int capture) noexcept
{
    const double lowShare = hitTotal > 1.0e-12 ? hitLow / hitTotal : 0.0;
    const double highShare = hitTotal > 1.0e-12 ? hitHigh / hitTotal : 0.0;

    if (capture >= 6 && capture <= 8)
    {
        ++captureCounter;
        captureSumA += lowShare;
        captureSumB += highShare;
        publishCapture (captureSumA / captureCounter, captureSumB / captureCounter, captureCounter, capture);
        return;
    }

    std::array<double, 3> distance {};

    for (int k = 0; k < 3; ++k)
    {
        const double dl = lowShare - calibratedShare (false, k);
        const double dh = highShare - calibratedShare (true, k);
        distance[(size_t) k] = dl * dl + dh * dh;
    }

    distance[0] = std::min (distance[0], 1.0e9);

    int note = 36;

    if (distance[2] < distance[0] && distance[2] < distance[1])
        note = 42;
    else if (distance[1] < distance[0])
        note = 38;

    const int velocity = velocityFromLevel (*this, toDb (hitPeak));

    // Without room for the predecessor's note-off and its own note-on the hit is
    // not played; a drum note still sounding ends by its own countdown.
    if (queue.room() < (beatboxNote >= 0 ? 2 : 1))
        return;

    if (beatboxNote >= 0)
    {
        const int previous = beatboxNote;
        queue.push (offset, 0x89, previous, 0);
        beatboxNote = -1;
        clearHeldBit (previous);
    }

    queue.push (offset, 0x99, note, velocity);
    beatboxNote = note;
    setHeldBit (note);
    noteOffCountdown = (int) (0.05 * rate);
}

} // namespace skerrow
