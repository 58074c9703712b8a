#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// Runs the scan's blocking per-volume calls (statfs, the writability test, the device's
// label) on worker threads and waits for them at most a fixed time, so the scan stays
// synchronous and keeps its order while a hung network share cannot freeze the window.
// A job that misses the deadline keeps running on its own; no second job is started for
// the same key until it has ended, so a hung share holds at most one worker.
class VolumeProbe {
public:
    explicit VolumeProbe(std::chrono::milliseconds timeout);

    std::chrono::milliseconds timeout() const { return m_timeout; }

    // Calls job(i) for each key (keys[i] names what the job touches, the mount path) and
    // returns the results in key order; a result that did not arrive in time, or whose key
    // still has a job running from an earlier call, is nothing. The job runs on another
    // thread: it must capture values only.
    template <typename Result>
    std::vector<std::optional<Result>> run(const QStringList& keys, std::function<Result(qsizetype)> job);

private:
    struct InFlight {
        std::mutex mutex;
        QSet<QString> keys;
    };

    bool claim(const QString& key);
    void startOnWorker(std::function<void()> work);

    std::chrono::milliseconds m_timeout;
    std::shared_ptr<InFlight> m_inFlight = std::make_shared<InFlight>();
};

template <typename Result>
std::vector<std::optional<Result>> VolumeProbe::run(const QStringList& keys, std::function<Result(qsizetype)> job)
{
    struct Batch {
        std::mutex mutex;
        std::condition_variable done;
        std::vector<std::optional<Result>> results;
        qsizetype pending = 0;
    };
    auto batch = std::make_shared<Batch>();
    batch->results.resize(static_cast<size_t>(keys.size()));
    const auto deadline = std::chrono::steady_clock::now() + m_timeout;

    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (!claim(keys[i]))
            continue;
        {
            std::lock_guard lock(batch->mutex);
            ++batch->pending;
        }
        startOnWorker([batch, job, i, key = keys[i], inFlight = m_inFlight] {
            Result result = job(i);
            {
                std::lock_guard lock(inFlight->mutex);
                inFlight->keys.remove(key);
            }
            {
                std::lock_guard lock(batch->mutex);
                batch->results[static_cast<size_t>(i)] = std::move(result);
                --batch->pending;
            }
            batch->done.notify_all();
        });
    }

    std::unique_lock lock(batch->mutex);
    batch->done.wait_until(lock, deadline, [&] { return batch->pending == 0; });
    return batch->results;
}
