#include "core/Processor.h"
#include "core/SavedState.h"

namespace skerrow
{

namespace
{
    // An array of flat zone objects nests two deep; a little room for odd values.
    constexpr int maxMapNesting = 8;
}

void Processor::storeRequestedZones (std::vector<Zone> zones)
{
    std::atomic_store (&requestedZones, std::shared_ptr<const std::vector<Zone>> (
                                            std::make_shared<const std::vector<Zone>> (std::move (zones))));
}

std::vector<Zone> Processor::getZones() const
{
    return *std::atomic_load (&requestedZones);
}

juce::String Processor::zonesToStateText() const
{
    juce::Array<juce::var> array;

    for (const auto& zone : getZones())
        array.add (zoneToVar (zone, {}));

    return juce::JSON::toString (juce::var (array), true);
}

void Processor::applyStateZones (const juce::String& mapText)
{
    std::vector<Zone> zones;

    const auto parsed = parseJsonWithinDepth (mapText, maxMapNesting);

    if (auto* array = parsed.getArray())
        for (const auto& element : *array)
            zones.push_back (zoneFromVar (element, {}));

    // The loaded list is what a save made before the deferred apply must write.
    storeRequestedZones (zones);

    juce::MessageManager::callAsync ([this, zones = std::move (zones), flag = alive]() mutable
    {
        if (flag->load())
            setZones (std::move (zones));
    });
}

void Processor::setZones (std::vector<Zone> zones)
{
    const int generation = ++mapGeneration;
    ++pendingMapJobs;

    storeRequestedZones (zones);

    auto previous = sampler.getInstalledMap();
    auto flag = alive;

    pool.addJob ([this, zones = std::move (zones), previous = std::move (previous), generation, flag]
    {
        if (! flag->load())
            return;

        auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob();

        // Closing the plug-in interrupts a long decode between zones and read chunks.
        auto shouldStop = [job, &flag]
        {
            return ! flag->load() || (job != nullptr && job->shouldExit());
        };

        std::shared_ptr<SampleMap> map (buildSampleMap (zones, previous.get(), formatManager, shouldStop));

        if (shouldStop())
            return;

        juce::MessageManager::callAsync ([this, map = std::move (map), generation, flag]() mutable
        {
            if (flag->load())
                onSampleMapLoaded (std::move (map), generation);
        });
    });
}

void Processor::onSampleMapLoaded (std::shared_ptr<SampleMap> map, int generation)
{
    --pendingMapJobs;

    // A newer list was requested after this one; its own job installs it.
    if (generation != mapGeneration.load() || map == nullptr)
        return;

    sampler.installSampleMap (std::make_unique<SampleMap> (*map));
    sampleMapChanged.sendChangeMessage();
}

} // namespace skerrow
