#pragma once

#include "core/model/DiskVolume.h"
#include "menubar/notch/HUDAction.h"
#include "core/concurrency/Scheduler.h"
#include "menubar/notch/NotchActionPlan.h"
#include "menubar/notch/NotchHUDContent.h"
#include "monitor/MonitorAnnouncer.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class DiskMonitorService;
class NotchPanelWindow;

// The heads-up panel at the top centre of the primary screen: announces newly mounted
// volumes, shows the outcome of the monitor's operations, asks before every drive is
// ejected, and shows progress. It decides what the card shows (`content`), whether it is
// shown (`isPresented`), where the panel stands and when it closes by itself. The card's
// buttons come back as HUDAction values and become one call on the disk monitor.
//
// One process-wide instance on the GUI thread, made on first use. Every presentation is
// deferred by one turn of the event loop, so a caller's content is in place before the panel
// comes to the front. At most one auto-dismiss countdown is pending at any time.
class NotchHUDController final : public QObject, public MonitorAnnouncer {
    Q_OBJECT
    Q_PROPERTY(bool isPresented READ isPresented NOTIFY isPresentedChanged)

public:
    using HUDAction = ::HUDAction;

    // Starts the monitor operation behind a card button and returns at once.
    using MonitorCallRunner = std::function<void(QPointer<DiskMonitorService>, const NotchActionPlan::Call&)>;

    static NotchHUDController& shared();
    // Drops the shared instance (and its panel) so the next shared() starts afresh, on the
    // given scheduler (Qt's timers when none) and, when given, with a recorder in place of
    // the monitor operations. Only for tests.
    static void resetSharedForTesting(std::shared_ptr<Scheduler> scheduler = nullptr,
                                      MonitorCallRunner runner = nullptr);

    ~NotchHUDController() override;

    // Published: each assignment emits its change signal.
    const std::optional<NotchHUDContent>& content() const { return m_content; }
    bool isPresented() const { return m_isPresented; }

    bool isHovering() const { return m_isHovering; }
    bool hasPendingDismiss() const { return m_dismissTask != nullptr; }
    // Made at the first presentation and kept for the life of the process.
    NotchPanelWindow* panel() const { return m_panel; }

    // Adds the volume to the volumes card that is on screen (replacing an entry with the
    // same id in place), or starts a new card with it alone when none is shown or
    // `replaceExisting` is set. Closes after 5.0 s, 6.5 s when several volumes are listed.
    void showVolumeMounted(const DiskVolume& volume, DiskMonitorService* monitor, bool autoActivated = false,
                           const std::optional<QString>& eventLabel = std::nullopt, bool replaceExisting = false) override;
    // Stays until replaced or closed.
    void showProgress(const QString& eventLabel, const QString& title, const QString& subtitle);
    // Without a label: "Completed" or "Attention". Closes after 3.2 s, or 4.5 s when it
    // needs attention.
    void showStatusBanner(const std::optional<QString>& eventLabel, const QString& title, const QString& subtitle,
                          bool isSuccess = true) override;
    // The question before ejecting every drive; closes after 12 s.
    void showEjectConfirm(const QList<DiskVolume>& volumes, qint64 ghostCount, DiskMonitorService* monitor) override;

    // What the application hands the disk monitor, so its announcements reach this panel.
    static MonitorAnnouncerResolver announcerResolver();

    // The card reports the pointer entering (true) and leaving (false) it.
    void setHovering(bool hovering);
    // Fades the card out; 0.3 s later the panel is ordered out unless a new card came.
    void dismiss();
    // Replaces the pending auto-dismiss with one after `seconds`, never sooner than 0.5 s.
    // When it runs while the pointer is over the card, the card stays.
    void scheduleDismiss(double seconds);

    // What the card view calls for its buttons. Holds the controller weakly: once the
    // controller is gone, a button does nothing.
    std::function<void(const HUDAction&)> actionHandler();

    static constexpr double volumesDelay = 5.0;
    static constexpr double severalVolumesDelay = 6.5;
    static constexpr double successBannerDelay = 3.2;
    static constexpr double attentionBannerDelay = 4.5;
    static constexpr double ejectConfirmDelay = 12.0;
    static constexpr double hoverExitDelay = 3.0;
    static constexpr double hoverExitEjectConfirmDelay = 8.0;
    static constexpr double minimumDismissDelay = 0.5;
    static constexpr double fadeOutDuration = 0.3;

Q_SIGNALS:
    void contentChanged();
    void isPresentedChanged();

private:
    NotchHUDController(std::shared_ptr<Scheduler> scheduler, MonitorCallRunner runner);

    void setContent(std::optional<NotchHUDContent> content);
    void setIsPresented(bool presented);
    void presentPanel(std::optional<double> autoDismissAfter);
    void cancelDismiss();
    void ensurePanel();
    void handleAction(const HUDAction& action);

    std::optional<NotchHUDContent> m_content;
    bool m_isPresented = false;
    NotchPanelWindow* m_panel = nullptr;
    std::shared_ptr<Scheduler::Pending> m_dismissTask;
    bool m_isHovering = false;
    // Presentations queued for the next turn of the event loop and not yet run.
    int m_pendingPresentations = 0;
    QPointer<DiskMonitorService> m_monitorRef;
    std::shared_ptr<Scheduler> m_scheduler;
    MonitorCallRunner m_runMonitorCall;
};
