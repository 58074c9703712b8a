#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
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
// Workers share the volumes of one scan, each taking the next volume when it is done: one at
// first, a few when the volumes are slow to answer; when none of them finishes a volume for a
// moment, another worker joins, so volumes that hang hold only their own workers. A job that misses the deadline keeps running on its
// own; no second job is started for the same key until it has ended, so a hung share holds
// at most one worker.
class VolumeProbe {
public:
    explicit VolumeProbe(std::chrono::milliseconds timeout);

    std::chrono::milliseconds timeout() const { return m_timeout; }

    template <typename Result>
    class Pending;

    // Calls job(i) for each key (keys[i] names what the job touches, the mount path) and
    // returns the results in key order; a result that did not arrive in time, or whose key
    // still has a job running from an earlier call, is nothing. The job runs on another
    // thread: it must capture values only.
    template <typename Result>
    std::vector<std::optional<Result>> run(const QStringList& keys, std::function<Result(qsizetype)> job)
    {
        return start<Result>(keys, std::move(job)).take();
    }

    // The same in two steps, so the caller can do other work meanwhile: the jobs start now, on
    // one worker, and take() waits for them as run() does, the time-out counting from there
    // (a volume that hangs meanwhile holds that worker, and the others wait for take()).
    template <typename Result>
    Pending<Result> start(const QStringList& keys, std::function<Result(qsizetype)> job);

private:
    struct InFlight {
        std::mutex mutex;
        QSet<QString> keys;
    };

    // One call of run(), shared with its workers, which may outlive it.
    struct Batch {
        std::mutex mutex;
        std::condition_variable progress;
        std::vector<qsizetype> jobs; // the indices whose keys this call claimed
        QStringList keys;            // read with at() only: workers share it
        std::atomic<std::size_t> next{0}; // the next job a worker takes
        std::size_t finished = 0;
        bool closed = false;              // the caller has taken the results
        // Runs job i, frees its key, then counts it finished and stores its result unless closed.
        std::function<void(Batch&, qsizetype)> runJob;
        std::shared_ptr<InFlight> inFlight;
    };

    // Claims the keys no job of an earlier call still holds; returns their indices.
    std::vector<qsizetype> claim(const QStringList& keys);
    static void release(InFlight& inFlight, const QString& key);
    static void work(const std::shared_ptr<Batch>& batch);
    static void startWorker(std::shared_ptr<Batch> batch);
    // Waits until every job has finished or the deadline has passed, adding workers when
    // the one started with the batch is slow; afterwards no worker starts another job of the
    // batch and late results are dropped.
    static void await(const std::shared_ptr<Batch>& batch, std::chrono::steady_clock::time_point started,
                      std::chrono::steady_clock::time_point deadline);

    std::chrono::milliseconds m_timeout;
    std::shared_ptr<InFlight> m_inFlight = std::make_shared<InFlight>();
};

template <typename Result>
class VolumeProbe::Pending {
public:
    // Waits for the jobs (once) and returns their results in key order.
    std::vector<std::optional<Result>> take()
    {
        VolumeProbe::await(m_batch, m_started, std::chrono::steady_clock::now() + m_timeout);
        // Closed now: a late job no longer writes, so the results are taken rather than copied.
        std::lock_guard lock(m_batch->mutex);
        return std::move(*m_results);
    }

private:
    friend class VolumeProbe;
    std::shared_ptr<Batch> m_batch;
    std::shared_ptr<std::vector<std::optional<Result>>> m_results;
    std::chrono::steady_clock::time_point m_started;
    std::chrono::milliseconds m_timeout{};
};

template <typename Result>
VolumeProbe::Pending<Result> VolumeProbe::start(const QStringList& keys, std::function<Result(qsizetype)> job)
{
    const auto started = std::chrono::steady_clock::now();
    auto results = std::make_shared<std::vector<std::optional<Result>>>(static_cast<std::size_t>(keys.size()));
    auto batch = std::make_shared<Batch>();
    batch->keys = keys;
    batch->inFlight = m_inFlight;
    batch->jobs = claim(keys);
    batch->runJob = [results, job = std::move(job)](Batch& owner, qsizetype i) {
        Result result = job(i);
        release(*owner.inFlight, owner.keys.at(i));
        bool all = false;
        {
            // One lock per volume: with many volumes the workers would otherwise queue on it.
            std::lock_guard lock(owner.mutex);
            if (!owner.closed)
                (*results)[static_cast<std::size_t>(i)] = std::move(result);
            all = ++owner.finished == owner.jobs.size();
        }
        if (all)
            owner.progress.notify_all();
    };

    if (!batch->jobs.empty())
        startWorker(batch);
    Pending<Result> pending;
    pending.m_batch = std::move(batch);
    pending.m_results = std::move(results);
    pending.m_started = started;
    pending.m_timeout = m_timeout;
    return pending;
}
