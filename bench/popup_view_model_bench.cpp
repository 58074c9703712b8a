// One rebuild of the menu-bar popup's view model with 64 volumes (external drives with
// leftovers, blockers and speeds, and network shares), beside the bare minimum of the same
// turn: copying the monitor's two lists out, which any rebuild must do. The goal is well
// under 2 ms a rebuild. Then what the widgets make of it: the popup built from that model,
// fitted to a screen's height and drawn, as when it is opened with 64 volumes; and rebuilt in
// place where every volume's leftovers changed.

#include "menubar/popup/MenuBarPopupView.h"
#include "menubar/popup/MenuBarPopupViewModel.h"
#include "menubar/tray/TrayMenuModel.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

namespace {

QList<DiskVolume> volumes(int count, bool shares)
{
    QList<DiskVolume> list;
    for (int i = 0; i < count; ++i) {
        const QString name = (shares ? QStringLiteral("share-%1") : QStringLiteral("Drive %1")).arg(i);
        const QString path = (shares ? QStringLiteral("/mnt/") : QStringLiteral("/media/user/")) + name;
        std::optional<BlockingProcessInfo> blocker;
        if (i % 7 == 3)
            blocker = BlockingProcessInfo{.pid = 1000 + i, .appName = QStringLiteral("vlc"), .openFilePath = path + "/a"};
        std::optional<SpeedTestResult> speed;
        if (i % 3 == 0)
            speed = SpeedTestResult{.readMBps = 400, .writeMBps = 300};
        list << DiskVolume({.id = (shares ? QStringLiteral("net-") : QStringLiteral("phys-sdb1-")) + name,
                            .name = name,
                            .fileSystem = shares ? FileSystemFormat::smb : (i % 2 ? FileSystemFormat::ntfs : FileSystemFormat::exfat),
                            .mountPoint = path,
                            .totalBytes = 64'000'000'000LL + i,
                            .freeBytes = 16'000'000'000LL,
                            .isExternal = true,
                            .isNetworkShare = shares,
                            .mountState = i % 5 == 1 ? VolumeMountState::mountedReadOnly : VolumeMountState::mountedReadWrite,
                            .hasDirtyBit = i % 11 == 5,
                            .blockingProcess = blocker,
                            .ghostFilesCount = i % 4,
                            .speedTestResult = speed});
    }
    return list;
}

const QList<DiskVolume>& external()
{
    static const QList<DiskVolume> list = volumes(48, false);
    return list;
}
const QList<DiskVolume>& network()
{
    static const QList<DiskVolume> list = volumes(16, true);
    return list;
}

void BM_PopupViewModel64(benchmark::State& state)
{
    for (auto _ : state) {
        popup::Inputs inputs{.externalVolumes = external(), .networkVolumes = network(),
                             .isBusyVolumeID = external()[2].id(), .ejectAllHotKeyText = QStringLiteral("Ctrl+Alt+Super+E")};
        inputs.externalVolumes.detach();
        inputs.networkVolumes.detach();
        const popup::ViewModel vm = popup::buildViewModel(inputs);
        benchmark::DoNotOptimize(vm.list.size());
    }
}

void BM_TrayMenu64(benchmark::State& state)
{
    QList<DiskVolume> all = external() + network();
    for (auto _ : state) {
        const QList<TrayMenuItem> items = trayMenuItems({.ejectableVolumes = all});
        benchmark::DoNotOptimize(items.size());
    }
}

// The floor: the two lists copied out of the monitor (deep copies, as a rebuild reads them).
void BM_Baseline_CopyLists64(benchmark::State& state)
{
    for (auto _ : state) {
        QList<DiskVolume> a = external();
        QList<DiskVolume> b = network();
        a.detach();
        b.detach();
        benchmark::DoNotOptimize(a.size() + b.size());
    }
}

popup::ViewModel viewModel64(int leftoversAdded)
{
    popup::Inputs inputs{.externalVolumes = external(), .networkVolumes = network(),
                         .isBusyVolumeID = external()[2].id(), .ejectAllHotKeyText = QStringLiteral("Ctrl+Alt+Super+E")};
    for (DiskVolume& v : inputs.externalVolumes)
        v.ghostFilesCount += leftoversAdded;
    return popup::buildViewModel(inputs);
}

// Built, fitted to a screen of 900 and drawn (what is in sight).
void BM_PopupWidgetsFirstBuild64(benchmark::State& state)
{
    const popup::ViewModel vm = viewModel64(0);
    for (auto _ : state) {
        MenuBarPopupView view;
        view.setViewModel(vm);
        view.fitHeight(900);
        QImage picture(view.size(), QImage::Format_ARGB32_Premultiplied);
        view.render(&picture);
    }
}

// The same popup again with every drive's leftover count changed: rows updated in place.
void BM_PopupWidgetsRebuild64(benchmark::State& state)
{
    const popup::ViewModel first = viewModel64(0);
    const popup::ViewModel second = viewModel64(1);
    MenuBarPopupView view;
    view.setViewModel(first);
    view.fitHeight(900);
    QImage picture(view.size(), QImage::Format_ARGB32_Premultiplied);
    bool flip = false;
    for (auto _ : state) {
        view.setViewModel((flip = !flip) ? second : first);
        view.render(&picture);
    }
}

} // namespace

BENCHMARK(BM_PopupWidgetsFirstBuild64)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_PopupWidgetsRebuild64)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_PopupViewModel64)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_TrayMenu64)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Baseline_CopyLists64)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // the byte-count texts use the application's locale
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
