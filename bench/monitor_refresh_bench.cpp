// Measures the disk monitor's scan, refreshPhysicalVolumes(), beside the bare minimum the
// same answer needs (read the mount table once, one statfs per listed volume), with the
// machine's own mounts plus 16 exFAT volumes on loop devices mounted in the volumes folder
// (when run as root; otherwise the machine's mounts only). Prints the ratio ours/minimum
// (goal: at most 2.0). As root it then measures, over 20 mounts, the time from a mount
// command returning to the new volume being in the monitor's list (goal: 50 ms or less).

#include "monitor/DiskMonitorService.h"
#include "platform/MountTable.h"
#include "platform/MountedVolumeList.h"
#include "platform/ProcessRunner.h"
#include "platform/ToolTable.h"
#include "platform/UserDefaults.h"
#include "platform/VolumePaths.h"
#include "platform/fake/InMemoryUserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kLoopVolumes = 16;
constexpr int kLatencyMounts = 20;
const QString kMkfsExfat = QStringLiteral("/usr/sbin/mkfs.exfat");
const QString kMountExfat = QStringLiteral("/usr/sbin/mount.exfat-fuse");

bool run(const QString& program, const QStringList& arguments, QString* output = nullptr)
{
    const auto result = platform::ProcessRunner::shared()->run({.program = program,
                                                                .arguments = arguments,
                                                                .timeout = std::chrono::seconds(30),
                                                                .captureOutput = true,
                                                                .mergeStandardError = true,
                                                                .cLocale = true});
    if (output)
        *output = QString::fromUtf8(result.standardOutput).trimmed();
    return result.succeeded();
}

// The loop-mounted volumes of the run; everything is undone when it goes away.
class LoopVolumes {
public:
    ~LoopVolumes()
    {
        const auto tools = platform::ToolTable::shared();
        for (const QString& point : QStringList(m_mounted))
            if (!unmount(point))
                run(tools->umount, {QStringLiteral("-l"), point});
        for (const QString& device : m_devices)
            run(tools->losetup, {QStringLiteral("-d"), device});
        for (const QString& point : m_createdFolders)
            QDir().rmdir(point);
        if (m_createdVolumesFolder)
            QDir().rmdir(platform::volumesFolder());
    }

    // Makes an image with a file system and attaches it; returns the device path.
    std::optional<QString> attach(const QString& label)
    {
        const QString image = m_images.filePath(label + QStringLiteral(".img"));
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(8 * 1024 * 1024))
            return std::nullopt;
        file.close();
        if (!run(kMkfsExfat, {QStringLiteral("-L"), label, image}))
            return std::nullopt;
        QString device;
        if (!run(platform::ToolTable::shared()->losetup, {QStringLiteral("-f"), QStringLiteral("--show"), image}, &device))
            return std::nullopt;
        m_devices.append(device);
        return device;
    }

    QString folderFor(const QString& name)
    {
        if (!QFileInfo::exists(platform::volumesFolder()))
            m_createdVolumesFolder = QDir().mkpath(platform::volumesFolder());
        const QString point = platform::volumesFolder() + QLatin1Char('/') + name;
        if (!QFileInfo::exists(point) && QDir().mkpath(point))
            m_createdFolders.append(point);
        return point;
    }

    bool mount(const QString& device, const QString& point)
    {
        if (!run(kMountExfat, {device, point}))
            return false;
        m_mounted.append(point);
        return true;
    }

    // The monitor's leftover-file measurement may still be walking the volume: a busy
    // unmount is tried again for a while.
    bool unmount(const QString& point)
    {
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (run(platform::ToolTable::shared()->umount, {point})) {
                m_mounted.removeAll(point);
                return true;
            }
            QThread::msleep(100);
        }
        return false;
    }

private:
    QTemporaryDir m_images;
    QStringList m_devices;
    QStringList m_mounted;
    QStringList m_createdFolders;
    bool m_createdVolumesFolder = false;
};

DiskMonitorService* gMonitor = nullptr;
QStringList gListedPaths;

void BM_RefreshPhysicalVolumes(benchmark::State& state)
{
    for (auto _ : state)
        gMonitor->refreshPhysicalVolumes();
    state.counters["volumes"] = static_cast<double>(gMonitor->physicalVolumes().size());
}

// The least work that gives the same list: the mount table once, then statfs of each volume.
void BM_BareMinimum(benchmark::State& state)
{
    const auto table = platform::MountTable::shared();
    for (auto _ : state) {
        const auto entries = table->entries();
        benchmark::DoNotOptimize(entries);
        for (const QString& path : gListedPaths)
            benchmark::DoNotOptimize(table->stats(path));
    }
    state.counters["volumes"] = static_cast<double>(gListedPaths.size());
}

BENCHMARK(BM_RefreshPhysicalVolumes)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_BareMinimum)->UseRealTime()->MinTime(2.0);

// Keeps each benchmark's time per iteration for the ratio.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& r : runs)
            seconds[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

bool isListed(const QString& path)
{
    for (const auto& volume : gMonitor->volumes())
        if (volume.mountPoint == path)
            return true;
    return false;
}

void measureEventLatency(LoopVolumes& loops, const QString& device)
{
    const QString point = loops.folderFor(QStringLiteral("BLLATENCY-%1").arg(QCoreApplication::applicationPid()));
    std::vector<double> latencies;
    for (int i = 0; i < kLatencyMounts; ++i) {
        if (!loops.mount(device, point)) {
            std::printf("latency: mount failed\n");
            return;
        }
        // The moment the scan publishes the list with the new volume, not when the event
        // loop gets back here (the mount may also bring up the notch panel's card).
        QElapsedTimer timer;
        timer.start();
        qint64 listedAfter = -1;
        const auto connection = QObject::connect(gMonitor, &DiskMonitorService::volumesChanged, [&] {
            if (listedAfter < 0 && isListed(point))
                listedAfter = timer.nsecsElapsed();
        });
        while (listedAfter < 0 && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        QObject::disconnect(connection);
        if (listedAfter < 0) {
            std::printf("latency: volume not listed within 5 s\n");
            loops.unmount(point);
            return;
        }
        latencies.push_back(static_cast<double>(listedAfter) / 1e6);
        loops.unmount(point);
        while (isListed(point) && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    std::sort(latencies.begin(), latencies.end());
    const double median = (latencies[kLatencyMounts / 2 - 1] + latencies[kLatencyMounts / 2]) / 2;
    std::printf("mount-to-listed latency over %d mounts: median %.2f ms, worst %.2f ms (goal: <= 50 ms)\n",
                kLatencyMounts, median, latencies.back());
}

} // namespace

int main(int argc, char** argv)
{
    // The monitor's mount handling may show the notch panel, a widget: draw it offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The monitor reads a few settings; keep the user's own stored settings out of it.
    platform::UserDefaults::install(std::make_shared<platform::InMemoryUserDefaults>());

    const bool asRoot = geteuid() == 0 && QFileInfo::exists(QStringLiteral("/dev/loop-control")) &&
                        QFileInfo::exists(QStringLiteral("/dev/fuse")) && QFileInfo(kMkfsExfat).isExecutable() &&
                        QFileInfo(kMountExfat).isExecutable();
    auto loops = std::make_unique<LoopVolumes>();
    std::optional<QString> latencyDevice;
    if (asRoot) {
        for (int i = 0; i < kLoopVolumes; ++i) {
            const QString label = QStringLiteral("BLBENCH%1").arg(i, 2, 10, QLatin1Char('0'));
            const auto device = loops->attach(label);
            if (!device || !loops->mount(*device, loops->folderFor(label + QLatin1Char('-') +
                                                                  QString::number(QCoreApplication::applicationPid())))) {
                std::fprintf(stderr, "could not set up loop volume %s\n", qPrintable(label));
                return 2;
            }
        }
        latencyDevice = loops->attach(QStringLiteral("BLLATENCY"));
        std::printf("scanning the machine's mounts plus %d exFAT volumes on loop devices\n", kLoopVolumes);
    } else {
        std::printf("not root (or no loop devices / FUSE): scanning the machine's own mounts only\n");
    }

    DiskMonitorService monitor;
    gMonitor = &monitor;
    for (const auto& volume : monitor.physicalVolumes())
        gListedPaths.append(*volume.mountPoint);
    std::printf("volumes listed: %lld\n", static_cast<long long>(gListedPaths.size()));

    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.seconds["BM_RefreshPhysicalVolumes"];
    const double minimum = reporter.seconds["BM_BareMinimum"];
    if (ours > 0 && minimum > 0)
        std::printf("refreshPhysicalVolumes / bare minimum = %.2f (goal: <= 2.0)\n", ours / minimum);

    if (latencyDevice)
        measureEventLatency(*loops, *latencyDevice);
    // Let the last scan's background measurement finish before the volumes go.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    gMonitor = nullptr;
    loops.reset();
    benchmark::Shutdown();
    return 0;
}
