#include <gtest/gtest.h>

#include "core/Processor.h"
#include "editor/Editor.h"
#include "editor/EditorTestSupport.h"
#include "editor/VoiceTab.h"
#include "support/ProcessorHarness.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

namespace skerrow
{
namespace
{

/** Runs processBlock as a host's audio thread would, feeding a sung tone with
    controllers and notes, until told to stop.
*/
class AudioThread
{
public:
    explicit AudioThread (Processor& p) : processor (p)
    {
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread()
    {
        stop();
    }

    void stop()
    {
        keepGoing.store (false);

        if (thread.joinable())
            thread.join();
    }

    int blocks() const noexcept     { return blockCount.load(); }

private:
    void run()
    {
        constexpr int blockSize = 256;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        double phase = 0.0;
        int block = 0;

        while (keepGoing.load())
        {
            // A voice moving between two notes, loud enough to be tracked.
            const double hz = (block / 40) % 2 == 0 ? 220.0 : 330.0;

            for (int i = 0; i < blockSize; ++i)
            {
                const auto v = (float) (0.3 * std::sin (phase));
                buffer.setSample (0, i, v);
                buffer.setSample (1, i, v);
                phase += 2.0 * juce::MathConstants<double>::pi * hz / 48000.0;
            }

            phase = std::fmod (phase, 2.0 * juce::MathConstants<double>::pi);

            midi.clear();
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 21, block % 128), 3);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, (block * 7) % 128), 17);

            if (block % 8 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60 + block % 12, (juce::uint8) 100), 40);
            else if (block % 8 == 4)
                midi.addEvent (juce::MidiMessage::noteOff (1, 60 + (block - 4) % 12), 40);

            processor.processBlock (buffer, midi);
            blockCount.store (++block);
        }
    }

    Processor& processor;
    std::atomic<bool> keepGoing { true };
    std::atomic<int> blockCount { 0 };
    std::thread thread;
};

// The message thread drives everything the editor and the host drive while the
// audio thread plays; ThreadSanitizer reports any exchange that is not an atomic
// or a FIFO.
TEST (ProcessorStress, MessageThreadAgainstAudioThread)
{
    Processor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 256);
    processor.prepareToPlay (48000.0, 256);

    std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditor());
    auto* editor = dynamic_cast<ui::Editor*> (created.get());
    ASSERT_NE (editor, nullptr);
    auto* voiceTab = dynamic_cast<ui::VoiceTab*> (&editor->getPage (0));
    ASSERT_NE (voiceTab, nullptr);

    juce::MemoryBlock state;
    processor.getStateInformation (state);

    std::vector<TakeEvent> take;
    std::vector<float> scope ((size_t) Processor::scopeCopyMax);
    int scopePosition = 0;

    AudioThread audio (processor);

    // The editor's timers, and with them the scope and the telemetry readers.
    auto editorTimers = [&]
    {
        editor->timerCallback();
        voiceTab->tick();
    };

    const auto end = juce::Time::getMillisecondCounter() + 6000;
    int round = 0;

    while (juce::Time::getMillisecondCounter() < end)
    {
        switch (round++ % 13)
        {
            case 0:  processor.setTakeRecording (true); break;
            case 1:  processor.drainTake (take); break;
            case 2:  processor.setTakeRecording (false); processor.drainTake (take); take.clear(); break;
            case 3:
                // A quick stop and start while the audio thread counts frames.
                processor.startTwindleListening();
                juce::Thread::sleep (5);
                processor.stopTwindleListening();
                processor.startTwindleListening();
                break;
            case 4:  processor.getTwindleHeardSeconds(); processor.twindle(); break;
            case 5:  processor.setCurrentProgram (round % Processor::numPrograms); break;
            case 6:  processor.getStateInformation (state); break;
            case 7:  processor.setStateInformation (state.getData(), (int) state.getSize()); break;
            case 8:  processor.parseCcMap (round % 26 == 8 ? "21:snap,22:glide" : "21:gate"); processor.setLearnTarget ("stick"); break;
            case 9:
            {
                Calibration c;
                c.f1[0] = 700.0f + (float) (round % 50);
                processor.setCalibration (c);
                processor.applyMicSetup (round % numMicSetups);
                break;
            }
            case 10:
                // An editor that only watches for a while, as when nobody touches it:
                // the audio thread laps the scope ring meanwhile.
                for (int i = 0; i < 40; ++i)
                {
                    processor.copyScope (scope.data(), scopePosition);
                    editorTimers();
                    juce::Thread::sleep (10);
                }
                break;
            default: break;
        }

        editorTimers();
        processor.timerCallback();
        test::runPendingMessages();
    }

    audio.stop();
    EXPECT_GT (audio.blocks(), 10);
}

} // namespace
} // namespace skerrow
