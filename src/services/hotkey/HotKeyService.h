#pragma once

#include "platform/HotKeyGrabber.h"
#include "services/hotkey/EjectAllTarget.h"

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <memory>


// The desktop-wide key combination that ejects every drive. Registered once at the first
// call and kept until the process ends; a later call only changes who receives the
// presses. GUI thread only.
class HotKeyService final : public QObject {
    Q_OBJECT
public:
    // Shown beside the eject-all entries of the menus.
    static inline const QString ejectAllDisplay = QStringLiteral("Ctrl+Alt+Super+E");

    static HotKeyService& shared();
    // Drops the shared instance (and its grab). Only for tests.
    static void resetSharedForTesting();

    // Keeps the monitor weakly (also when the key is already registered, so the latest
    // caller receives the presses) and grabs the key once. A grab the desktop refuses
    // leaves the key inactive without a message.
    void registerMonitor(std::shared_ptr<EjectAllTarget> monitor);

    bool isHotKeyActive() const { return m_isHotKeyActive; }

private:
    HotKeyService() = default;
    ~HotKeyService() override = default;
    friend struct std::default_delete<HotKeyService>;

    void handleEjectAll();
    static QCoro::Task<> requestEjectAll(std::shared_ptr<EjectAllTarget> monitor);

    std::shared_ptr<platform::HotKeyGrabber> m_grabber;
    QMetaObject::Connection m_handler;
    bool m_isHotKeyActive = false;
    std::shared_ptr<EjectAllTarget> m_monitor;
};
