#include "core/Processor.h"

#include "core/Parameters.h"
#include "core/Twindle.h"

#include <algorithm>

namespace skerrow
{

namespace
{
    /** Asks the audio thread to freeze the engine's statistics and copies them.
        Returns false when no analysis frame answered within 200 sleeps of 2 ms.
    */
    bool freezeStatistics (VoiceEngine& engine, TwindleStatistics& out)
    {
        engine.statsState.store (2);

        for (int i = 0; i < 200; ++i)
        {
            if (engine.statsState.load() == 3)
                break;

            juce::Thread::sleep (2);
        }

        // One exchange: the value judged is exactly the one replaced, so an
        // answer arriving during the last sleep is neither lost nor left behind.
        if (engine.statsState.exchange (0) != 3)
            return false;

        // The engine stopped counting when it wrote 3 and with the word at 0 counts
        // nothing more: the counters are ours to read.
        std::copy (engine.voicedLevels.begin(), engine.voicedLevels.end(), out.voicedLevels.begin());
        std::copy (engine.unvoicedLevels.begin(), engine.unvoicedLevels.end(), out.unvoicedLevels.begin());
        std::copy (engine.pitchDeviations.begin(), engine.pitchDeviations.end(), out.pitchDeviations.begin());
        out.noteChanges = engine.noteChanges;
        out.voicedFrames = engine.voicedFrames.load();
        out.hopSeconds = engine.hopSeconds.load();
        return true;
    }
}

//==============================================================================
void Processor::startTwindleListening()
{
    keyDetector->setListening (0.1, 80.0, 2100.0);
    keyDetector->requestReset();

    // The audio thread zeroes the counters before the first frame it counts
    // for this session.
    engine.requestStatisticsReset();
    engine.statsState.store (1);

    twindleListening.store (true);
}

void Processor::stopTwindleListening()
{
    twindleListening.store (false);
    engine.statsState.store (0);
}

double Processor::getTwindleHeardSeconds() const
{
    // Polled while the audio thread counts: both counters are atomics.
    return engine.voicedFrames.load() * engine.hopSeconds.load();
}

juce::String Processor::twindle()
{
    twindleListening.store (false);

    TwindleStatistics stats;

    if (! freezeStatistics (engine, stats))
        return twindleNoAudioText;

    const auto result = evaluateTwindle (stats, keyDetector->rankKeys()[0], keyDetector->tuningOffsetCents());

    if (result.ok)
    {
        setParameterPlain (parameters, "root", (float) result.root);
        setParameterPlain (parameters, "scale", (float) result.scale);
        setParameterPlain (parameters, "a4", (float) result.a4);
        setParameterPlain (parameters, "gate", (float) result.gate);
        setParameterPlain (parameters, "sens", (float) result.sens);
        setParameterPlain (parameters, "snap", (float) result.snap);
        setParameterPlain (parameters, "stick", (float) result.stick);
        setParameterPlain (parameters, "ghost", (float) result.ghost);
    }

    return result.text;
}

} // namespace skerrow
