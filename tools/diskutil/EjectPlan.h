#pragma once

#include "platform/BlockTopology.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <variant>

namespace diskutil {

// What is known of one member of a disk (the disk itself or a partition) before an eject.
struct EjectMember {
    QString kernelName;
    QString node;
    QStringList holders;       // what is built on it (device mapper, RAID)
    bool isActiveSwap = false;
    struct Mount {
        QString mountPoint;
        QString users;         // the programs using it ("name (pid), ..."); empty when none
        bool operator==(const Mount&) const = default;
    };
    QList<Mount> mounts;       // the most recent first
    bool operator==(const EjectMember&) const = default;
};

struct EjectFacts {
    QString diskName;
    QList<EjectMember> members;
    platform::BlockTopology topology;
};

// What the eject does, in order: unmount each mount point of its member, then let go of the
// disk (detach a loop device, power a drive off).
struct EjectSteps {
    struct Unmount {
        QString kernelName;
        QString mountPoint;
        bool operator==(const Unmount&) const = default;
    };
    QList<Unmount> unmounts;
    QString diskName;
    bool operator==(const EjectSteps&) const = default;
};

// The eject of a whole disk, all or nothing: refused before anything is touched when the disk
// carries the running system (or the system's disks cannot all be traced), when something is
// built on one of its members or one is active swap, or when a program uses any of its
// mounts. Pure: decides from the facts it is given.
std::variant<EjectSteps, QString> planEject(const EjectFacts& facts);

} // namespace diskutil
