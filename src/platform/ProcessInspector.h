#pragma once

#include "platform/PlatformSlot.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// What the system knows about a running process that a user would recognise it by.
struct ProcessIdentity {
    QString name;           // the process's own name, as a process list shows it
    QString executablePath; // empty when it cannot be read

    // The desktop's file manager: like the system's own browser of files, it is never
    // ended to free a drive (it lets go of a volume by itself once the volume goes away).
    bool isDesktopFileManager() const;
};

enum class ProcessSignal {
    terminate, // a polite request to quit
    kill,      // cannot be caught or ignored
};

// Looking at and signalling other processes of this machine.
class ProcessInspector {
public:
    virtual ~ProcessInspector() = default;

    // Nothing when no process has this id.
    virtual std::optional<ProcessIdentity> identity(qint32 pid) const = 0;

    // Every path the process keeps in use: its working and root directories, its
    // executable, its open files and its mapped files. Nothing when the process is gone or
    // its holdings cannot be read (another user's process, for instance).
    virtual std::optional<QStringList> heldPaths(qint32 pid) const = 0;

    // True when the signal was delivered. Ids below 1 name groups of processes, never one
    // process, and are refused.
    virtual bool sendSignal(qint32 pid, ProcessSignal signal) = 0;

    static std::shared_ptr<ProcessInspector> shared() { return PlatformSlot<ProcessInspector>::get(); }
    static void install(std::shared_ptr<ProcessInspector> i) { PlatformSlot<ProcessInspector>::install(std::move(i)); }
};

} // namespace platform
