// Start to first picture: the real `brindleaf` program against a bare Qt program that shows an
// empty main window of the console's size, both on a desktop of the benchmark's own (Xvfb,
// openbox, trayer) and both watched from outside in the same way.
//
// A run starts the program and ends at the first drawing into its big top-level window, as
// the X server's damage extension reports it; the window must be the console's size, so the
// tray icon and helper windows do not count. The monitor lists the mounted volumes before the
// console window is shown, so the console's first drawing already shows the first scan.
// Wall time is from the spawn to that drawing; CPU is the child's own (user + system, from
// wait4) up to the moment it is stopped, right after that drawing.
//
// Run as root, the pairs are timed again with 1, 16 and then 64 ext4 volumes mounted on loop
// devices of the benchmark's own, which both programs' machine then has: the console lists
// each of them.
//
// The desktop has its own session bus, as a desktop session does. Every run gets fresh
// XDG_RUNTIME_DIR (on a tmpfs, as a session's is) and XDG_CONFIG_HOME folders, so each start of
// brindleaf is a first copy with default settings (automatic NTFS mounting off: a benchmark
// must not act on the machine's volumes).

#include "BenchLoopVolumes.h"
#include "StopSignals.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

const char* displayName()
{
    const char* fromEnv = std::getenv("BRINDLEAF_BENCH_DISPLAY");
    return fromEnv ? fromEnv : ":98";
}

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const bool replaced = std::any_of(extraEnv.begin(), extraEnv.end(), [&](const std::string& x) {
            return entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0;
        });
        if (!replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    // A desktop starts a program with the standard three descriptors only.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

// Whether the child has not ended yet; an ended one is left for stopAndReap() to collect.
bool isRunning(pid_t pid)
{
    siginfo_t info = {};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

rusage stopAndReap(pid_t pid)
{
    kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return usage;
}

double cpuMs(const rusage& u)
{
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Xvfb, a window manager and a tray host, for the whole benchmark.
class Desktop {
public:
    bool start()
    {
        const std::string display = displayName();
        m_server = spawn({"/usr/bin/Xvfb", display, "-nolisten", "tcp", "-screen", "0", "1280x800x24"}, {});
        for (int i = 0; i < 100 && !m_connection; ++i) {
            usleep(50'000);
            xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
            if (xcb_connection_has_error(c))
                xcb_disconnect(c);
            else
                m_connection = c;
        }
        if (!m_connection)
            return false;
        // A desktop session has its bus; without one Qt would start a bus of its own on each run.
        m_busAddress = "unix:path=" + m_busFolder.filePath(QStringLiteral("bus")).toStdString();
        m_bus = spawn({"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + m_busAddress}, {});
        const std::vector<std::string> env{"DISPLAY=" + display, "DBUS_SESSION_BUS_ADDRESS=" + m_busAddress};
        m_windowManager = spawn({"/usr/bin/openbox", "--sm-disable"}, env);
        m_tray = spawn({"/usr/bin/trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height",
                        "24", "--SetDockType", "true", "--transparent", "false"},
                       env);
        usleep(700'000);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(m_connection, &xcb_damage_id);
        if (!damage || !damage->present)
            return false;
        m_damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
        free(xcb_damage_query_version_reply(m_connection, xcb_damage_query_version(m_connection, 1, 1), nullptr));
        xcb_flush(m_connection);
        return true;
    }

    ~Desktop()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
        for (pid_t pid : {m_tray, m_windowManager, m_bus, m_server})
            if (pid > 0)
                stopAndReap(pid);
    }

    // Drops what came in before a run starts.
    void drain()
    {
        while (xcb_generic_event_t* e = xcb_poll_for_event(m_connection))
            free(e);
    }

    // Waits for a big top-level window of `program` to be created and then drawn into; the
    // time of that first drawing, or nothing after the time limit or once the program ended.
    std::optional<Clock::time_point> firstDrawingOfBigWindow(pid_t program, std::chrono::seconds limit)
    {
        const auto deadline = Clock::now() + limit;
        std::optional<xcb_window_t> watched;
        std::optional<xcb_damage_damage_t> damage;
        std::optional<Clock::time_point> drawn;
        while (!drawn && Clock::now() < deadline && !bench::stopRequested() && isRunning(program)) {
            pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            poll(&fd, 1, 50);
            while (xcb_generic_event_t* e = xcb_poll_for_event(m_connection)) {
                const uint8_t type = e->response_type & 0x7f;
                if (type == XCB_CREATE_NOTIFY && !watched) {
                    const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(e);
                    if (created->parent == m_root && !created->override_redirect && created->width >= 800
                        && created->height >= 500) {
                        watched = created->window;
                        damage = xcb_generate_id(m_connection);
                        xcb_damage_create(m_connection, *damage, *watched, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                        xcb_flush(m_connection);
                    }
                } else if (type == m_damageEvent && watched) {
                    const auto* notify = reinterpret_cast<xcb_damage_notify_event_t*>(e);
                    if (notify->drawable == *watched && !drawn)
                        drawn = Clock::now();
                }
                free(e);
            }
        }
        if (damage) {
            xcb_damage_destroy(m_connection, *damage);
            xcb_flush(m_connection);
        }
        return drawn;
    }

    const std::string& busAddress() const { return m_busAddress; }

private:
    QTemporaryDir m_busFolder;
    std::string m_busAddress;
    pid_t m_bus = -1;
    pid_t m_server = -1;
    pid_t m_windowManager = -1;
    pid_t m_tray = -1;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    uint8_t m_damageEvent = 0;
};

Desktop* desktop = nullptr;

struct Run {
    double wallMs = 0;
    double cpuMs = 0;
};

std::map<std::string, std::vector<Run>> runs;

std::optional<Run> runOnce(const std::string& program)
{
    QTemporaryDir root;
    // A desktop session's runtime folder (/run/user/<uid>) is a tmpfs, where the program's
    // instance lock costs no disk flush: /dev/shm stands in for it where it exists.
    QTemporaryDir runtimeRoot(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/brindleaf-bench-XXXXXX")
                                                                       : root.filePath(QStringLiteral("shm-XXXXXX")));
    QDir(runtimeRoot.path()).mkpath(QStringLiteral("runtime"));
    QDir(root.path()).mkpath(QStringLiteral("config/brindleaf"));
    QFile::setPermissions(runtimeRoot.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile defaults(root.filePath(QStringLiteral("config/brindleaf/defaults.json")));
    if (!defaults.open(QIODevice::WriteOnly))
        return std::nullopt;
    defaults.write(R"({"bf.language": "en", "bf.notchMountPromptMode": "off", "bf.autoMountNTFSReadWrite": false})");
    defaults.close();
    const std::vector<std::string> env{
        std::string("DISPLAY=") + displayName(),
        "QT_QPA_PLATFORM=xcb",
        "DBUS_SESSION_BUS_ADDRESS=" + desktop->busAddress(),
        "XDG_RUNTIME_DIR=" + runtimeRoot.filePath(QStringLiteral("runtime")).toStdString(),
        "XDG_CONFIG_HOME=" + root.filePath(QStringLiteral("config")).toStdString(),
    };

    desktop->drain();
    const auto started = Clock::now();
    const pid_t pid = spawn({program}, env);
    if (pid < 0)
        return std::nullopt;
    const auto drawn = desktop->firstDrawingOfBigWindow(pid, std::chrono::seconds(30));
    const rusage usage = stopAndReap(pid);
    if (!drawn)
        return std::nullopt;
    // Give the server a moment to forget the killed client's windows.
    usleep(200'000);
    return Run{std::chrono::duration<double, std::milli>(*drawn - started).count(), cpuMs(usage)};
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void printSummary()
{
    std::printf("\n%-10s %6s %22s %22s\n", "program", "runs", "wall ms median [min-max]",
                "child CPU ms median [min-max]");
    std::map<std::string, std::pair<double, double>> medians;
    for (const auto& [name, list] : runs) {
        std::vector<double> wall, cpu;
        for (const Run& r : list) {
            wall.push_back(r.wallMs);
            cpu.push_back(r.cpuMs);
        }
        medians[name] = {median(wall), median(cpu)};
        std::printf("%-10s %6zu %8.1f [%6.1f-%6.1f] %8.1f [%6.1f-%6.1f]\n", name.c_str(), list.size(), median(wall),
                    *std::min_element(wall.begin(), wall.end()), *std::max_element(wall.begin(), wall.end()),
                    median(cpu), *std::min_element(cpu.begin(), cpu.end()), *std::max_element(cpu.begin(), cpu.end()));
    }
    if (medians.count("bare") && medians.count("brindleaf")) {
        // Each pair ran back to back, so a drift of the machine's speed touches both alike.
        std::vector<double> wallRatios, cpuRatios;
        const auto& ours = runs["brindleaf"];
        const auto& bare = runs["bare"];
        for (size_t i = 0; i < std::min(ours.size(), bare.size()); ++i) {
            wallRatios.push_back(ours[i].wallMs / bare[i].wallMs);
            cpuRatios.push_back(ours[i].cpuMs / bare[i].cpuMs);
        }
        std::printf("brindleaf / bare: wall %.2fx, CPU %.2fx (medians); per pair wall %.2fx [%.2f-%.2f], CPU %.2fx "
                    "[%.2f-%.2f] (the limit is 2x)\n",
                    medians["brindleaf"].first / medians["bare"].first, medians["brindleaf"].second / medians["bare"].second,
                    median(wallRatios), *std::min_element(wallRatios.begin(), wallRatios.end()),
                    *std::max_element(wallRatios.begin(), wallRatios.end()), median(cpuRatios),
                    *std::min_element(cpuRatios.begin(), cpuRatios.end()), *std::max_element(cpuRatios.begin(), cpuRatios.end()));
    }
}

// Alternated pairs of starts; false when a start drew no window.
bool measurePairs(int repetitions)
{
    runs.clear();
    const std::pair<std::string, std::string> programs[] = {{"bare", BARE_QT_WINDOW_PATH}, {"brindleaf", BRINDLEAF_PATH}};
    for (int i = 0; i < repetitions; ++i) {
        // The two take turns at going first.
        for (int k = 0; k < 2; ++k) {
            const auto& [name, program] = programs[(i + k) % 2];
            const auto run = runOnce(program);
            if (bench::stopRequested()) {
                std::fprintf(stderr, "stopped; undoing the benchmark's set-up\n");
                return false;
            }
            if (!run) {
                std::fprintf(stderr, "%s drew no window of the console's size (it ended, or 30 s passed)\n", name.c_str());
                return false;
            }
            runs[name].push_back(*run);
            std::printf("%-10s run %d: wall %.1f ms, CPU %.1f ms\n", name.c_str(), i + 1, run->wallMs, run->cpuMs);
        }
    }
    printSummary();
    return true;
}

// Why the machine cannot take the benchmark's own loop volumes, or nothing when it can.
std::optional<std::string> manyVolumesSkipReason()
{
    if (::geteuid() != 0)
        return "not root (loop devices and mounts need it)";
    for (const QString& needed : {QStringLiteral("/dev/loop-control"), bench::kMkfsExt4})
        if (access(QFile::encodeName(needed).constData(), F_OK) != 0)
            return needed.toStdString() + " is missing";
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    // A child's table of open files starts as large as its parent's highest open descriptor
    // needs, and the kernel stalls a program's threads each time that table grows. A launcher
    // with few files open (a window manager's, a session's autostart) gives the smallest table;
    // descriptors this benchmark was handed by its own shell would hide that cost.
    close_range(3, ~0U, 0);
    bench::stopOnSignals();
    const QCoreApplication application(argc, argv); // for the loop volumes' tools
    if (access("/usr/bin/Xvfb", X_OK) != 0 || access("/usr/bin/openbox", X_OK) != 0
        || access("/usr/bin/trayer", X_OK) != 0) {
        std::fprintf(stderr, "needs Xvfb, openbox and trayer (bash scripts/setup-debian.sh)\n");
        return 1;
    }
    Desktop session;
    if (!session.start()) {
        std::fprintf(stderr, "no desktop on %s (is the display taken, or the damage extension missing?)\n",
                     displayName());
        return 1;
    }
    desktop = &session;
    // One start of each first, so both run from a warm file cache.
    runOnce(BARE_QT_WINDOW_PATH);
    runOnce(BRINDLEAF_PATH);

    const int repetitions = std::getenv("BRINDLEAF_BENCH_RUNS") ? std::atoi(std::getenv("BRINDLEAF_BENCH_RUNS")) : 9;
    std::printf("The machine's own volumes:\n");
    if (!measurePairs(repetitions))
        return 1;

    if (const auto reason = manyVolumesSkipReason()) {
        std::printf("\nWith 1, 16 and 64 ext4 volumes: skipped, %s\n", reason->c_str());
        return 0;
    }
    const QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/brindleaf-start-bench-XXXXXX"));
    bench::LoopVolumes loops(folder.path());
    int mounted = 0;
    for (const int count : {1, 16, 64}) {
        for (; mounted < count; ++mounted) {
            if (bench::stopRequested())
                return 1;
            const QString label = QStringLiteral("BLS%1").arg(mounted, 2, 10, QLatin1Char('0'));
            const auto device = loops.attach(bench::Kind::kernel, label);
            if (!device || !loops.mount(bench::Kind::kernel, *device, loops.folderFor(label))) {
                std::fprintf(stderr, "could not set up loop volume %s\n", qPrintable(label));
                return 1;
            }
        }
        runOnce(BRINDLEAF_PATH);
        std::printf("\nWith %d ext4 volume%s mounted:\n", count, count == 1 ? "" : "s");
        if (!measurePairs(repetitions))
            return 1;
    }
    return 0;
}
