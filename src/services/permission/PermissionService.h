#pragma once

#include <QObject>
#include <QTimer>
#include <QUrl>

// Whether the application holds the system's Full Disk Access permission, which reading
// and writing foreign drives needs where the system has such a permission. Bound to the
// GUI thread. While the answer is no on the direct-download edition it asks again every
// 0.6 s until the user has granted it. The store edition, and a system without the
// permission, count as granted and never poll.
class PermissionService final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasFullDiskAccess READ hasFullDiskAccess NOTIFY hasFullDiskAccessChanged)
    Q_PROPERTY(bool isChecking READ isChecking NOTIFY isCheckingChanged)

public:
    // Created on first use, which checks once and starts polling when access is missing.
    static PermissionService& shared();
    // Drops the shared instance so the next shared() starts afresh. Only for tests.
    static void resetSharedForTesting();

    bool hasFullDiskAccess() const { return m_hasFullDiskAccess; }
    // An interface flag for the pages that show the permission; nothing here sets it.
    bool isChecking() const { return m_isChecking; }
    bool isPolling() const { return m_pollingTimer.isActive(); }

    // Checks now and publishes a changed answer; once access is granted the polling ends.
    // Returns true when access is granted.
    bool refreshFullDiskAccessStatus();
    // Starts asking again every 0.6 s, unless that already runs or nothing needs asking.
    void startPolling();
    void stopPolling();
    // Shows the system's page for the permission, then polls for the user's answer.
    void openFullDiskAccessSettings();
    // Shows the application in the file manager, to be dragged into that page's list.
    void revealAppInFinder();
    // The application's own location as a file URL, for dragging into that page's list.
    QUrl applicationBundleURL() const;

Q_SIGNALS:
    void hasFullDiskAccessChanged();
    void isCheckingChanged();

private:
    PermissionService();
    void setHasFullDiskAccess(bool granted);
    // False on the store edition and where the system has no such permission.
    static bool needsProbe();
    static bool probeTCCProtectedFiles();

    bool m_hasFullDiskAccess = false;
    bool m_isChecking = false;
    QTimer m_pollingTimer;
};
