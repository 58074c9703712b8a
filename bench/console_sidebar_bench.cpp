// One rebuild of the console sidebar's view model with 64 volumes (drives, shares and
// internal disks in every state), beside the bare minimum of the same work: reading each
// volume's name, free space and state once. The target is under 2 ms per rebuild.
// Then what the widgets make of that model: the sidebar built, laid out at the console's
// height and drawn, as at a start with 64 volumes; and a rebuild in place where every
// volume's free space changed, laid out and drawn again.
#include "console/model/SidebarModel.h"
#include "console/sidebar/SidebarView.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

namespace {

SidebarInputs inputs()
{
    SidebarInputs in{.showInternalDrives = true, .language = AppLanguage::zhHant};
    const VolumeMountState states[] = {VolumeMountState::mountedReadWrite, VolumeMountState::mountedReadOnly,
                                       VolumeMountState::dirtyLocked, VolumeMountState::unmounted};
    for (int i = 0; i < 64; ++i) {
        const QString name = QStringLiteral("Volume %1").arg(i);
        DiskVolume v({.id = QStringLiteral("phys-sd%1-").arg(i) + name,
                      .bsdName = QStringLiteral("sd%1").arg(i),
                      .name = name,
                      .fileSystem = i % 2 ? FileSystemFormat::ntfs : FileSystemFormat::exfat,
                      .mountPoint = QStringLiteral("/media/user/") + name,
                      .totalBytes = 64'000'000'000 + i,
                      .freeBytes = 1'000'000'000LL * i,
                      .isExternal = i % 8 != 7,
                      .isNetworkShare = i % 8 == 6,
                      .mountState = states[i % 4],
                      .hasDirtyBit = i % 5 == 0});
        if (v.isNetworkShare)
            in.networkVolumes.append(v);
        else if (v.isExternal)
            in.externalVolumes.append(v);
        else
            in.internalVolumes.append(v);
    }
    in.selectedVolumeID = in.externalVolumes[3].id();
    return in;
}

void SidebarModelRebuild64(benchmark::State& state)
{
    const SidebarInputs in = inputs();
    for (auto _ : state)
        benchmark::DoNotOptimize(sidebarModel(in));
}

// The floor: touch every field a row shows, formatting the free space as the row does.
void BareReadOf64Volumes(benchmark::State& state)
{
    const SidebarInputs in = inputs();
    for (auto _ : state) {
        qsizetype total = 0;
        for (const auto* list : {&in.externalVolumes, &in.networkVolumes, &in.internalVolumes})
            for (const DiskVolume& v : *list)
                total += v.name.size() + v.formattedFree().size() + static_cast<int>(v.mountState);
        benchmark::DoNotOptimize(total);
    }
}

// Built, laid out at the sidebar's size in the console and drawn (what is in sight).
void SidebarWidgetsFirstBuild64(benchmark::State& state)
{
    const SidebarModel model = sidebarModel(inputs());
    QImage picture(250, 600, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        SidebarView view;
        view.setModel(model);
        view.resize(picture.size());
        view.render(&picture);
    }
}

// The same sidebar again with every volume's free space changed: rows updated in place.
void SidebarWidgetsRebuild64(benchmark::State& state)
{
    SidebarInputs in = inputs();
    const SidebarModel first = sidebarModel(in);
    for (auto* list : {&in.externalVolumes, &in.networkVolumes, &in.internalVolumes})
        for (DiskVolume& v : *list)
            v.freeBytes += 1'000'000'000;
    const SidebarModel second = sidebarModel(in);
    QImage picture(250, 600, QImage::Format_ARGB32_Premultiplied);
    SidebarView view;
    view.resize(picture.size());
    bool flip = false;
    for (auto _ : state) {
        view.setModel((flip = !flip) ? second : first);
        view.render(&picture);
    }
}

} // namespace

BENCHMARK(SidebarWidgetsFirstBuild64)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(SidebarWidgetsRebuild64)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(SidebarModelRebuild64)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BareReadOf64Volumes)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();
int main(int argc, char** argv)
{
    // The widgets need an application; no display is needed to draw them into a picture.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
