#include <gtest/gtest.h>

#include "core/VoiceEngine.h"
#include "support/SyntheticVoice.h"

#include <atomic>
#include <thread>

namespace skerrow
{
namespace
{

// The TASTE TEST's capture exchange under load: the message thread restarts
// captures of two modes while the audio thread measures a sung vowel. Values read
// for a mode are always that mode's own: room tone never has a second value, and
// a vowel's second value is a formant.
TEST (CaptureExchangeStress, ValuesReadForAModeAreThatModesOwn)
{
    constexpr double rate = 48000.0;
    VoiceEngine engine;
    engine.prepare (rate);

    test::SyntheticVoice voice (rate);
    voice.vowel (test::vowels::a).levelDb (-20.0).steady (130.0, 1.0);
    const auto signal = voice.render();

    std::atomic<bool> running { true };
    std::thread audio ([&]
    {
        MidiEventQueue queue;
        size_t pos = 0;

        while (running)
        {
            queue.clear();
            engine.process (signal.data() + pos, 256, queue);
            pos = (pos + 256) % (signal.size() - 256);
        }
    });

    int vowelReads = 0, roomReads = 0;

    for (int i = 0; i < 400; ++i)
    {
        const int mode = i % 2 == 0 ? 0 : 1;
        engine.setCaptureMode (mode);

        for (int j = 0; j < 20; ++j)
        {
            std::this_thread::sleep_for (std::chrono::microseconds (100));
            float a = 0.0f, b = -1.0f;
            int32_t count = 0;

            if (! engine.readCapture (mode, a, b, count) || count == 0)
                continue;

            if (mode == 0)
            {
                ++roomReads;
                ASSERT_EQ (b, 0.0f) << "room tone read a vowel's formant";
            }
            else
            {
                ++vowelReads;
                ASSERT_GT (b, 500.0f) << "a vowel read room tone's values";
            }
        }
    }

    engine.setCaptureMode (-1);
    running = false;
    audio.join();

    EXPECT_GT (roomReads, 0);
    EXPECT_GT (vowelReads, 0);
}

} // namespace
} // namespace skerrow
