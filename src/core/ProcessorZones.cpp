#include "core/Processor.h"

namespace skerrow
{

void Processor::storeRequestedZones (std::vector<Zone> zones)
{
    std::atomic_store (&requestedZones, std::shared_ptr<const std::vector<Zone>> (
                                            std::make_shared<const std::vector<Zone>> (std::move (zones))));
}

std::vector<Zone> Processor::getZones() const
{
    return *std::atomic_load (&requestedZones);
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
