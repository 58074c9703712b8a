// Measures the disk monitor's scan, refreshPhysicalVolumes(), beside the bare minimum the
// same answer needs: one reading of the mount table and one statfs per listed volume. As
// root it mounts, in a folder of its own, 16 and then 64 volumes of each kind on loop devices
// it makes (and removes): ext4 (a kernel file system) and exFAT served by exfat-fuse (FUSE);
// the machine's own volumes are listed too, by both sides. For each it reports the cold
// first scan (the first scan of the monitor's start in a fresh process, against the
// minimum in another fresh process) and the warm scan (rounds of many scans, each beside
// the minimum), wall time and CPU over all threads, with the ratio of each round as
// median [lowest-highest]. Goals: at most 1.5x in wall time and 3x in CPU. The warm scan is
// also set beside a stronger minimum, "watched", that like the scan parses the mount table
// again only when the kernel says it has changed. Both scans, cold and warm, are also set
// beside the floor of the same answer ("floor", ScanFloor.h): the calls that tell what the
// list shows of each volume, on one thread, with nothing kept and no time-out; the floor's own
// ratio to the minimum says how much of a gap any scan that shows those facts must leave.
// Then, on FUSE, the time from a mount command returning to the new volume being listed.

#include "BenchFigures.h"
#include "BenchLoopVolumes.h"
#include "StopSignals.h"
#include "ScanFloor.h"

#include "monitor/DiskMonitorService.h"
#include "platform/DescriptorTable.h"
#include "platform/MountTable.h"
#include "platform/ProcessRunner.h"
#include "platform/ToolTable.h"
#include "platform/linux/MountInfoReader.h"
#include "platform/UserDefaults.h"
#include "platform/fake/InMemoryUserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QThread>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

using bench::Kind;
using bench::LoopVolumes;
using bench::kMkfsExfat;
using bench::kMkfsExt4;
using bench::kMountExfat;
using bench::run;

constexpr int kColdRuns = 5;
constexpr int kWarmRounds = 7;
constexpr int kScansPerRound = 40;
constexpr int kLatencyMounts = 20;


// The least work that gives the same list: the mount table read once, then statfs of each
// volume.
void bareMinimum(const QStringList& paths)
{
    const auto entries = platform::readMountInfo(QStringLiteral("/proc/self/mountinfo")); // parsed each time
    if (!entries || entries->isEmpty())
        std::fprintf(stderr, "empty mount table\n");
    const auto table = platform::MountTable::shared();
    for (const QString& path : paths)
        if (!table->stats(path))
            std::fprintf(stderr, "statfs failed: %s\n", qPrintable(path));
}

// The stronger minimum the scan itself now meets: the mount table parsed again only when the
// kernel says it has changed (one poll otherwise), then statfs of each volume.
void watchedMinimum(const QStringList& paths)
{
    const auto entries = platform::readMountInfo();
    if (!entries || entries->isEmpty())
        std::fprintf(stderr, "empty mount table\n");
    const auto table = platform::MountTable::shared();
    for (const QString& path : paths)
        if (!table->stats(path))
            std::fprintf(stderr, "statfs failed: %s\n", qPrintable(path));
}

QStringList listedPaths(const DiskMonitorService& monitor)
{
    QStringList paths;
    for (const auto& volume : monitor.catalogue().physicalVolumes())
        if (volume.mountPoint)
            paths.append(*volume.mountPoint);
    return paths;
}

// Lets the scans' leftover measurements finish, so no walk is left on a volume that goes.
void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The first scan's start and end, from the scan's own debug lines: the monitor's start does
// more than its first scan (the event sources, the sleep guard, the hot key).
struct FirstScanClock {
    std::optional<bench::Sample> start;
    std::optional<bench::Sample> end;
};
FirstScanClock gFirstScan;

bench::Sample now()
{
    return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count(),
            bench::cpuMsOf(RUSAGE_SELF)};
}

void timeFirstScan(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (!context.category || std::strcmp(context.category, "brindleaf.monitor.scan") != 0)
        return;
    if (!gFirstScan.start && message.contains(QLatin1String("scan starts")))
        gFirstScan.start = now();
    else if (gFirstScan.start && !gFirstScan.end && message.contains(QLatin1String("scan ends")))
        gFirstScan.end = now();
}

// In a fresh process: the cold first scan ("ours", the first scan of the monitor's start), the
// cold floor or the cold minimum over the given paths. Prints "wall cpu volumes".
int coldChild(const QString& which, const QStringList& paths)
{
    bench::Sample sample;
    qsizetype volumes = paths.size();
    if (which == QLatin1String("ours")) {
        // As the program's start does before its first thread.
        platform::growDescriptorTable();
        QLoggingCategory::setFilterRules(QStringLiteral("brindleaf.monitor.scan.debug=true"));
        qInstallMessageHandler(timeFirstScan);
        auto monitor = std::make_unique<DiskMonitorService>();
        if (!gFirstScan.start || !gFirstScan.end)
            return 1;
        sample = {gFirstScan.end->wallMs - gFirstScan.start->wallMs, gFirstScan.end->cpuMs - gFirstScan.start->cpuMs};
        volumes = monitor->catalogue().physicalVolumes().size();
        monitor.reset();
    } else if (which == QLatin1String("floor")) {
        int told = 0;
        sample = bench::measure(RUSAGE_SELF, [&] { told = bench::sameAnswerFloor(paths); });
        if (told != paths.size()) {
            std::fprintf(stderr, "the floor told %d of %lld volumes\n", told, static_cast<long long>(paths.size()));
            return 1;
        }
    } else {
        sample = bench::measure(RUSAGE_SELF, [&] { bareMinimum(paths); });
    }
    std::printf("COLD %.4f %.4f %lld\n", sample.wallMs, sample.cpuMs, static_cast<long long>(volumes));
    return 0;
}

std::optional<bench::Sample> runColdChild(const QString& which, const QStringList& paths)
{
    QStringList arguments{QStringLiteral("--cold"), which};
    arguments += paths;
    QString output;
    if (!run(QCoreApplication::applicationFilePath(), arguments, &output))
        return std::nullopt;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        const QStringList fields = line.split(QLatin1Char(' '));
        if (fields.size() == 4 && fields[0] == QLatin1String("COLD"))
            return bench::Sample{fields[1].toDouble(), fields[2].toDouble()};
    }
    return std::nullopt;
}

void measureConfiguration(const char* kindName, Kind kind, int count, const QString& folder, bool latency)
{
    LoopVolumes loops(folder);
    for (int i = 0; i < count; ++i) {
        if (bench::stopRequested())
            return;
        const QString label = QStringLiteral("BLB%1%2").arg(kind == Kind::fuse ? 'F' : 'K').arg(i, 2, 10, QLatin1Char('0'));
        const auto device = loops.attach(kind, label);
        if (!device || !loops.mount(kind, *device, loops.folderFor(label))) {
            std::printf("%s x%d: could not set up loop volume %s\n", kindName, count, qPrintable(label));
            return;
        }
    }
    std::optional<QString> latencyDevice;
    if (latency)
        latencyDevice = loops.attach(Kind::fuse, QStringLiteral("BLLATENCY"));

    QStringList paths;
    {
        DiskMonitorService probe;
        paths = listedPaths(probe);
        settle(300);
    }
    std::printf("%s, %d volumes of the run (%lld listed in all):\n", kindName, count, static_cast<long long>(paths.size()));

    // Cold: each side in fresh processes, taking turns at going first.
    bench::Series coldOurs{"ours"};
    bench::Series coldMinimum{"minimum"};
    bench::Series coldFloor{"floor"};
    for (int i = 0; i < kColdRuns; ++i) {
        bench::Series* sides[] = {&coldOurs, &coldMinimum, &coldFloor};
        for (int turn = 0; turn < 3; ++turn) {
            bench::Series& side = *sides[(i + turn) % 3];
            const auto sample = runColdChild(QString::fromStdString(side.name), paths);
            if (bench::stopRequested())
                return;
            if (!sample) {
                std::printf("  cold run of %s failed\n", side.name.c_str());
                return;
            }
            side.samples.push_back(*sample);
        }
    }
    bench::printSeries("cold first scan", coldOurs);
    bench::printSeries("cold first scan", coldMinimum);
    bench::printSeries("cold first scan", coldFloor);
    bench::printRatio("cold first scan", coldOurs, coldMinimum, "<= 1.5 wall, <= 3 cpu");
    bench::printRatio("cold first scan", coldFloor, coldMinimum, "none; the gap the same answer needs");
    bench::printRatio("cold first scan", coldOurs, coldFloor, "none; the same answer");

    // Warm: rounds of scans, each beside as many bare minimums, in alternating order.
    {
        DiskMonitorService monitor;
        bench::Series warmOurs{"ours"};
        bench::Series warmMinimum{"minimum"};
        bench::Series warmWatched{"watched"};
        bench::Series warmFloor{"floor"};
        const auto perScan = [](bench::Sample s) { return bench::Sample{s.wallMs / kScansPerRound, s.cpuMs / kScansPerRound}; };
        const auto roundOf = [&](const auto& scan) {
            return perScan(bench::measure(RUSAGE_SELF, [&] {
                for (int i = 0; i < kScansPerRound; ++i)
                    scan();
            }));
        };
        for (int round = 0; round <= kWarmRounds && !bench::stopRequested(); ++round) {
            // The three sides take turns at going first.
            bench::Sample ours;
            bench::Sample minimum;
            bench::Sample watched;
            bench::Sample floor;
            const std::function<void()> sides[] = {
                [&] { ours = roundOf([&] { monitor.refreshPhysicalVolumes(); }); },
                [&] { minimum = roundOf([&] { bareMinimum(paths); }); },
                [&] { watched = roundOf([&] { watchedMinimum(paths); }); },
                [&] { floor = roundOf([&] { bench::sameAnswerFloor(paths); }); },
            };
            // The sides take turns at going first.
            for (int turn = 0; turn < 4; ++turn)
                sides[(round + turn) % 4]();
            if (round == 0)
                continue; // warms the caches
            warmOurs.samples.push_back(ours);
            warmMinimum.samples.push_back(minimum);
            warmWatched.samples.push_back(watched);
            warmFloor.samples.push_back(floor);
        }
        if (bench::stopRequested())
            return; // a partial round is no figure
        if (monitor.catalogue().physicalVolumes().size() != paths.size())
            std::printf("  the scan listed %lld volumes, expected %lld\n",
                        static_cast<long long>(monitor.catalogue().physicalVolumes().size()), static_cast<long long>(paths.size()));
        bench::printSeries("warm scan", warmOurs);
        bench::printSeries("warm scan", warmMinimum);
        bench::printSeries("warm scan", warmWatched);
        bench::printSeries("warm scan", warmFloor);
        bench::printRatio("warm scan", warmOurs, warmMinimum, "<= 1.5 wall, <= 3 cpu");
        bench::printRatio("warm scan", warmOurs, warmWatched, "none; the stronger yardstick");
        bench::printRatio("warm scan", warmOurs, warmFloor, "none; the same answer, asked anew");

        if (latencyDevice) {
            const QString point = loops.folderFor(QStringLiteral("BLLATENCY"));
            std::vector<double> latencies;
            for (int i = 0; i < kLatencyMounts && !bench::stopRequested(); ++i) {
                if (!loops.mount(Kind::fuse, *latencyDevice, point))
                    break;
                // The moment the scan publishes the list with the new volume.
                QElapsedTimer timer;
                timer.start();
                qint64 listedAfter = -1;
                const auto isListed = [&] {
                    return std::any_of(monitor.volumes().cbegin(), monitor.volumes().cend(),
                                       [&](const DiskVolume& v) { return v.mountPoint == point; });
                };
                const auto connection = QObject::connect(&monitor, &DiskMonitorService::volumesChanged, [&] {
                    if (listedAfter < 0 && isListed())
                        listedAfter = timer.nsecsElapsed();
                });
                while (listedAfter < 0 && timer.elapsed() < 5000)
                    QCoreApplication::processEvents(QEventLoop::AllEvents);
                QObject::disconnect(connection);
                loops.unmount(point);
                if (listedAfter < 0)
                    break;
                latencies.push_back(static_cast<double>(listedAfter) / 1e6);
                while (isListed() && timer.elapsed() < 10000)
                    QCoreApplication::processEvents(QEventLoop::AllEvents);
            }
            if (latencies.size() == kLatencyMounts) {
                const auto spread = bench::spreadOf(latencies);
                std::printf("  mount-to-listed latency over %d mounts: median %.2f ms, worst %.2f ms (goal: <= 50 ms)\n",
                            kLatencyMounts, spread.median, spread.high);
            } else if (!bench::stopRequested()) {
                std::printf("  mount-to-listed latency: a mount was not listed within 5 s\n");
            }
        }
        settle(500);
    }
}

std::optional<QString> skipReason()
{
    if (::geteuid() != 0)
        return QStringLiteral("not root (loop devices and mounts need it)");
    for (const QString& needed : {QStringLiteral("/dev/loop-control"), QStringLiteral("/dev/fuse"), kMkfsExfat, kMkfsExt4, kMountExfat})
        if (!QFileInfo::exists(needed))
            return needed + QStringLiteral(" is missing");
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    // The monitor's mount handling may show the notch panel, a widget: draw it offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The monitor reads a few settings; keep the user's own stored settings out of it.
    platform::UserDefaults::install(std::make_shared<platform::InMemoryUserDefaults>());

    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() >= 3 && arguments[1] == QLatin1String("--cold"))
        return coldChild(arguments[2], arguments.mid(3));
    bench::stopOnSignals();

    if (const auto reason = skipReason()) {
        std::printf("skipped: %s\n", qPrintable(*reason));
        return 0;
    }
    std::printf("cores: %u\n", std::thread::hardware_concurrency());
    std::string pattern = QFile::encodeName(QDir::tempPath()).toStdString() + "/brindleaf-monitor-bench-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    const QString folder = QFile::decodeName(pattern.c_str());
    // "--only kernel" or "--only fuse" measures one kind.
    const QString only = arguments.size() >= 3 && arguments[1] == QLatin1String("--only") ? arguments[2] : QString();
    for (const Kind kind : {Kind::kernel, Kind::fuse}) {
        if (!only.isEmpty() && only != QLatin1String(kind == Kind::fuse ? "fuse" : "kernel"))
            continue;
        for (const int count : {16, 64})
            if (!bench::stopRequested())
                measureConfiguration(kind == Kind::fuse ? "FUSE (exfat-fuse)" : "kernel (ext4)", kind, count, folder,
                                     kind == Kind::fuse && count == 16);
    }
    QDir().rmdir(folder);
    if (bench::stopRequested()) {
        std::fprintf(stderr, "stopped; the benchmark's set-up is undone\n");
        return 1;
    }
    return 0;
}
