#include "monitor/VolumeProbe.h"

#include <QThreadPool>

#include <algorithm>
#include <cstdint>

namespace {

// How long the workers may all be busy without finishing a volume before another joins:
// far longer than any volume that answers takes, far shorter than the scan's time-out.
constexpr auto kStallBeforeAnotherWorker = std::chrono::milliseconds(5);
// One worker starts. When volumes still wait after this long and, at the pace so far, would
// keep it busy for more than that again, they are slow to answer this time (a first scan reads
// each device once, a FUSE driver answers each call itself), and more workers share the rest,
// one per this many volumes. A scan of known devices ends on the first worker alone, without
// the wake-ups of others.
constexpr auto kOneWorkerAlone = std::chrono::microseconds(500);
constexpr std::size_t kVolumesPerWorker = 16;
constexpr std::size_t kMostWorkers = 8;

// Never destroyed: a worker stuck in statfs on a dead share must not hold up the end of the
// process, which a pool's destructor would wait for.
QThreadPool& probePool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(64);
        return p;
    }();
    return *pool;
}

} // namespace

VolumeProbe::VolumeProbe(std::chrono::milliseconds timeout)
    : m_timeout(timeout)
{
}

std::vector<qsizetype> VolumeProbe::claim(const QStringList& keys)
{
    std::vector<qsizetype> claimed;
    claimed.reserve(static_cast<std::size_t>(keys.size()));
    std::lock_guard lock(m_inFlight->mutex);
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (m_inFlight->keys.contains(keys[i]))
            continue;
        m_inFlight->keys.insert(keys[i]);
        claimed.push_back(i);
    }
    return claimed;
}

void VolumeProbe::release(InFlight& inFlight, const QString& key)
{
    std::lock_guard lock(inFlight.mutex);
    inFlight.keys.remove(key);
}

void VolumeProbe::work(const std::shared_ptr<Batch>& batch)
{
    for (;;) {
        const std::size_t taken = batch->next.fetch_add(1);
        if (taken >= batch->jobs.size())
            return;
        const qsizetype index = batch->jobs[taken];
        batch->runJob(*batch, index);
    }
}

void VolumeProbe::startWorker(std::shared_ptr<Batch> batch)
{
    probePool().start([batch = std::move(batch)] { work(batch); });
}

void VolumeProbe::await(const std::shared_ptr<Batch>& batch, std::chrono::steady_clock::time_point started,
                        std::chrono::steady_clock::time_point deadline)
{
    const std::size_t total = batch->jobs.size();
    std::size_t workers = std::min<std::size_t>(1, total); // started with the batch
    bool aloneBefore = true;

    std::unique_lock lock(batch->mutex);
    while (batch->finished < total) {
        const std::size_t before = batch->finished;
        // The first worker's time alone counts from the batch's start, which may be long past.
        const auto sliceEnd = std::min(deadline, aloneBefore ? started + kOneWorkerAlone
                                                             : std::chrono::steady_clock::now() + kStallBeforeAnotherWorker);
        batch->progress.wait_until(lock, sliceEnd, [&] { return batch->finished == total; });
        if (batch->finished == total || std::chrono::steady_clock::now() >= deadline)
            break;
        if (aloneBefore) {
            aloneBefore = false;
            const std::size_t waiting = total - std::min(total, batch->next.load());
            const auto paceLeft = batch->finished > 0
                                      ? (std::chrono::steady_clock::now() - started) /
                                            static_cast<std::int64_t>(batch->finished) * static_cast<std::int64_t>(waiting)
                                      : std::chrono::steady_clock::duration::max();
            const std::size_t wanted = paceLeft <= kOneWorkerAlone
                                           ? 0
                                           : std::min(kMostWorkers, (waiting + kVolumesPerWorker - 1) / kVolumesPerWorker);
            lock.unlock();
            for (; workers < 1 + wanted; ++workers)
                startWorker(batch);
            lock.lock();
            continue;
        }
        // Every worker is held up (a hung share, most likely) while volumes wait: one more.
        if (batch->finished == before && batch->next.load() < total && workers < total) {
            ++workers;
            lock.unlock();
            startWorker(batch);
            lock.lock();
        }
    }
    batch->closed = true;
    lock.unlock();
    // The volumes no worker has taken yet are given up, and their keys freed.
    for (std::size_t taken = batch->next.exchange(total); taken < total; ++taken)
        release(*batch->inFlight, batch->keys.at(batch->jobs[taken]));
}
