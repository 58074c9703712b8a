#pragma once

#include "platform/PlatformSlot.h"

#include <QObject>
#include <QString>

namespace platform {

// The system's word that a volume was mounted or unmounted (with its mount path), or that
// a disk went away. Signals arrive on the GUI thread. This base class never emits: it is
// what a platform without such events gives, and what tests emit through.
class VolumeEvents : public QObject {
    Q_OBJECT
public:
    ~VolumeEvents() override = default;

    static std::shared_ptr<VolumeEvents> shared() { return PlatformSlot<VolumeEvents>::get(); }
    static void install(std::shared_ptr<VolumeEvents> e) { PlatformSlot<VolumeEvents>::install(std::move(e)); }

Q_SIGNALS:
    void didMount(const QString& mountPath);
    void didUnmount(const QString& mountPath);
    // The kernel name of a block device that is gone ("sdb", "sdb1", "loop3").
    void diskDisappeared(const QString& kernelName);
};

} // namespace platform
