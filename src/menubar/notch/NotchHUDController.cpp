/*
 * Decides what the notch card shows and for how long. Each show method stores the content at once
 * and queues the presentation on the scheduler, which brings up the panel and starts the
 * countdown; dismissing clears the presented flag first and takes panel and content away after the
 * fade. Hovering stops the countdown, and leaving starts a new one. Card buttons come back through
 * handleAction, which turns them into a plan and runs its monitor call. Queued callbacks hold a
 * QPointer to the controller and do nothing once it is gone.
 */
#include "menubar/notch/NotchHUDController.h"

#include "menubar/notch/NotchTexts.h"
#include "menubar/MenubarLog.h"

#include "monitor/DiskMonitorService.h"
#include "core/settings/AppSettings.h"
#include "menubar/notch/NotchActionPlan.h"
#include "menubar/notch/NotchPanelWindow.h"
#include "platform/Workspace.h"

#include <QGuiApplication>
#include <QScreen>

#include <QCoroTask>

#include <algorithm>
#include <cmath>

namespace {

// Deliberately never deleted: the controller and its panel live until the process ends, and
// a widget must not outlive the application object in a static destructor.
NotchHUDController* s_instance = nullptr;

// What the next controller is built with. An empty member means the normal scheduler or runner.
struct NextInstance {
    std::shared_ptr<Scheduler> scheduler;
    NotchHUDController::MonitorCallRunner runner;
};

NextInstance& nextInstance()
{
    static NextInstance next;
    return next;
}

// Rounds to the nearest millisecond, so 0.25 seconds become 250 ms.
std::chrono::milliseconds milliseconds(double seconds)
{
    return std::chrono::milliseconds(std::llround(seconds * 1000.0));
}

// Runs the monitor operation behind a card button. Takes only values: the card that sent the
// action may be gone long before the operation ends.
QCoro::Task<> runMonitorCall(QPointer<DiskMonitorService> monitor, NotchActionPlan::Call call)
{
    // `call` is a by-value parameter and is kept in the coroutine's own frame, so the pointers
    // taken from it here stay valid across each co_await.
    if (const auto* toggle = std::get_if<NotchActionPlan::ToggleReadWrite>(&call)) {
        qCInfo(lcMenubar) << "notch panel: switching read/write of" << toggle->volumes.size() << "volume(s)";
        for (const DiskVolume& volume : toggle->volumes) {
            // Volumes are switched one after the other, and the monitor may be destroyed while one
            // is awaited, so it is checked again before each. The other branches use it once,
            // without a check: the caller must pass a live monitor, as handleAction does.
            if (!monitor)
                co_return;
            auto toggling = monitor->toggleReadWriteMode(volume);
            co_await std::move(toggling);
        }
    } else if (const auto* repair = std::get_if<NotchActionPlan::RepairDirty>(&call)) {
        qCInfo(lcMenubar) << "notch panel: repairing" << repair->volume.name;
        auto repairing = monitor->repairDirtyVolume(repair->volume);
        co_await std::move(repairing);
    } else if (const auto* eject = std::get_if<NotchActionPlan::EjectVolume>(&call)) {
        qCInfo(lcMenubar) << "notch panel: ejecting" << eject->volume.name;
        auto ejecting = monitor->ejectVolume(eject->volume, AppSettings::shared().autoCleanGhostOnEject());
        co_await std::move(ejecting);
    } else if (const auto* ejectAll = std::get_if<NotchActionPlan::EjectAll>(&call)) {
        qCInfo(lcMenubar) << "notch panel: ejecting every drive";
        auto ejectingAll = monitor->ejectAllExternalVolumes(ejectAll->cleanGhostFirst);
        co_await std::move(ejectingAll);
    }
}

void startMonitorCall(QPointer<DiskMonitorService> monitor, const NotchActionPlan::Call& call)
{
    // The task runs on by itself; nobody waits for it.
    runMonitorCall(std::move(monitor), call);
}

} // namespace

MonitorAnnouncerResolver NotchHUDController::announcerResolver()
{
    // The controller is created when the resolver is called, not when it is handed out.
    return []() -> MonitorAnnouncer* { return &NotchHUDController::shared(); };
}

NotchHUDController& NotchHUDController::shared()
{
    if (!s_instance) {
        const NextInstance& next = nextInstance();
        s_instance = new NotchHUDController(next.scheduler ? next.scheduler : Scheduler::system(),
                                            next.runner ? next.runner : MonitorCallRunner(startMonitorCall));
    }
    return *s_instance;
}

// References obtained from shared() before this call are dangling afterwards. The next shared()
// builds a new controller with the given scheduler and runner.
void NotchHUDController::resetSharedForTesting(std::shared_ptr<Scheduler> scheduler, MonitorCallRunner runner)
{
    delete s_instance;
    s_instance = nullptr;
    nextInstance() = {std::move(scheduler), std::move(runner)};
}

NotchHUDController::NotchHUDController(std::shared_ptr<Scheduler> scheduler, MonitorCallRunner runner)
    : m_scheduler(std::move(scheduler))
    , m_runMonitorCall(std::move(runner))
{
}

NotchHUDController::~NotchHUDController()
{
    cancelDismiss();
    // The panel is created without a parent widget, so the controller has to delete it.
    delete m_panel;
}

void NotchHUDController::setContent(std::optional<NotchHUDContent> content)
{
    m_content = std::move(content);
    Q_EMIT contentChanged();
}

void NotchHUDController::setIsPresented(bool presented)
{
    m_isPresented = presented;
    Q_EMIT isPresentedChanged();
}

void NotchHUDController::showVolumeMounted(const DiskVolume& volume, DiskMonitorService* monitor, bool autoActivated,
                                           const std::optional<QString>& eventLabel, bool replaceExisting)
{
    if (!AppSettings::shared().notchHUDEnabled())
        return;
    m_monitorRef = monitor;

    QList<DiskVolume> volumes;
    QSet<QString> autoActivatedIDs;
    // A card that is up gets the new volume added to its list; once it is being dismissed, a mount
    // starts a fresh list even though the old content is still there during the fade.
    if (!replaceExisting && m_isPresented && m_content) {
        if (const auto* shown = m_content->as<NotchHUDContent::VolumesMounted>()) {
            volumes = shown->volumes;
            autoActivatedIDs = shown->autoActivatedIDs;
        }
    }
    // A volume already listed is replaced in its place and not listed twice. With A and B shown, a
    // new report of A gives the new A and then B, while C gives A, B, C.
    const auto same = std::find_if(volumes.begin(), volumes.end(),
                                   [&](const DiskVolume& listed) { return listed.id() == volume.id(); });
    if (same != volumes.end())
        *same = volume;
    else
        volumes.append(volume);
    if (autoActivated)
        autoActivatedIDs.insert(volume.id());

    // Chosen by the merged list, so a second volume moves the whole card to the delay for several.
    const double delay = volumes.size() > 1 ? severalVolumesDelay : volumesDelay;
    setContent(NotchHUDContent{NotchHUDContent::VolumesMounted{
        .volumes = volumes, .autoActivatedIDs = autoActivatedIDs, .eventLabel = eventLabel}});
    presentPanel(delay);
}

void NotchHUDController::showProgress(const QString& eventLabel, const QString& title, const QString& subtitle)
{
    if (!AppSettings::shared().notchHUDEnabled())
        return;
    setContent(NotchHUDContent{NotchHUDContent::Progress{.eventLabel = eventLabel, .title = title, .subtitle = subtitle}});
    // No delay means no countdown: the card stays until other content replaces it or it is
    // dismissed.
    presentPanel(std::nullopt);
}

void NotchHUDController::showStatusBanner(const std::optional<QString>& eventLabel, const QString& title,
                                          const QString& subtitle, bool isSuccess)
{
    if (!AppSettings::shared().notchHUDEnabled())
        return;
    const QString label = eventLabel ? *eventLabel
                                     : (isSuccess ? notch_texts::completed(AppSettings::shared().language()) : notch_texts::attention(AppSettings::shared().language()));
    setContent(NotchHUDContent{NotchHUDContent::StatusBanner{
        .eventLabel = label, .title = title, .subtitle = subtitle, .isSuccess = isSuccess}});
    presentPanel(isSuccess ? successBannerDelay : attentionBannerDelay);
}

void NotchHUDController::showEjectConfirm(const QList<DiskVolume>& volumes, qint64 ghostCount,
                                          DiskMonitorService* monitor)
{
    if (!AppSettings::shared().notchHUDEnabled())
        return;
    m_monitorRef = monitor;
    setContent(NotchHUDContent{NotchHUDContent::EjectConfirm{.volumes = volumes, .ghostCount = ghostCount}});
    presentPanel(ejectConfirmDelay);
}

// Content must be set before this call. The callback shows whatever content is current when it
// runs, so several queued presentations all show the latest one.
void NotchHUDController::presentPanel(std::optional<double> autoDismissAfter)
{
    QPointer<NotchHUDController> self(this);
    // Counts shows whose presentation has not run yet. The fade-out callback in dismiss reads it
    // to see that a new card is on its way.
    ++m_pendingPresentations;
    m_scheduler->schedule(std::chrono::milliseconds(0), [self, autoDismissAfter] {
        if (!self)
            return;
        // Lowered before the early return below; a count left too high would keep the fade-out
        // callback from ever hiding the panel.
        --self->m_pendingPresentations;
        if (!self->m_content)
            return;
        self->ensurePanel();
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen && !QGuiApplication::screens().isEmpty())
            screen = QGuiApplication::screens().first();
        if (screen)
            self->m_panel->placeAtTopCentre(*screen);
        self->m_panel->orderFront();
        self->setIsPresented(true);
        // Also without a new delay: a progress card stops the countdown of the card before it.
        self->cancelDismiss();
        // Under the pointer no countdown starts. It begins in setHovering when the pointer leaves,
        // with the hover delay instead of this one.
        if (autoDismissAfter && !self->m_isHovering)
            self->scheduleDismiss(*autoDismissAfter);
    });
}

// There is one countdown at most: a new one replaces the old, and a delay below the minimum is
// raised to it.
void NotchHUDController::scheduleDismiss(double seconds)
{
    cancelDismiss();
    QPointer<NotchHUDController> self(this);
    m_dismissTask = m_scheduler->schedule(milliseconds(std::max(seconds, minimumDismissDelay)), [self] {
        if (!self)
            return;
        // This task is already running, so it is forgotten before dismiss calls cancelDismiss,
        // which would otherwise cancel it.
        self->m_dismissTask.reset();
        if (self->m_isHovering)
            return;
        self->dismiss();
    });
}

void NotchHUDController::cancelDismiss()
{
    if (m_dismissTask) {
        m_dismissTask->cancel();
        m_dismissTask.reset();
    }
}

// Leaving the card does not resume the old countdown but starts a full new one, with its own
// length for the eject question. A progress card gets none, since it must stay while the operation
// runs.
void NotchHUDController::setHovering(bool hovering)
{
    m_isHovering = hovering;
    if (hovering) {
        cancelDismiss();
        return;
    }
    if (!m_isPresented)
        return;
    if (m_content && m_content->is<NotchHUDContent::Progress>())
        return;
    const bool asking = m_content && m_content->is<NotchHUDContent::EjectConfirm>();
    scheduleDismiss(asking ? hoverExitEjectConfirmDelay : hoverExitDelay);
}

// Works in two steps: the flag changes now, while panel and content stay for fadeOutDuration so
// that there is still something to draw.
void NotchHUDController::dismiss()
{
    cancelDismiss();
    setIsPresented(false);
    // Not cancellable on purpose: it decides only by whether a card came back meanwhile. A
    // card whose presentation is still queued has come back too: when the event loop was
    // busy, this can run after a show and before its presentation, and must then neither
    // take the new content away nor hide the panel under it.
    QPointer<NotchHUDController> self(this);
    m_scheduler->schedule(milliseconds(fadeOutDuration), [self] {
        if (!self || self->m_isPresented || self->m_pendingPresentations > 0)
            return;
        if (self->m_panel)
            self->m_panel->orderOut();
        self->setContent(std::nullopt);
    });
}

void NotchHUDController::ensurePanel()
{
    if (!m_panel)
        m_panel = new NotchPanelWindow(*this, AppSettings::shared(), actionHandler());
}

// The handler is given to the panel and may be called at any later time, so it holds a QPointer
// and ignores actions once the controller is gone.
std::function<void(const HUDAction&)> NotchHUDController::actionHandler()
{
    QPointer<NotchHUDController> self(this);
    return [self](const HUDAction& action) {
        if (self)
            self->handleAction(action);
    };
}

void NotchHUDController::handleAction(const HUDAction& action)
{
    // Without a live monitor every action is dropped, opening a folder included, and the card
    // stays as it is.
    const QPointer<DiskMonitorService> monitor = m_monitorRef;
    if (!monitor)
        return;
    AppSettings& settings = AppSettings::shared();
    const NotchActionPlan plan = notchActionPlan(action, settings.language(), settings.autoCleanGhostOnEject());

    // Opening a folder needs no monitor call, so it ends here. The card closes even when the plan
    // has no path.
    if (const auto* open = std::get_if<NotchActionPlan::OpenFolder>(&plan.call)) {
        if (open->path)
            platform::Workspace::shared()->openFolder(*open->path);
        dismiss();
        return;
    }
    // The progress card is set before the call starts, so that content shown by the operation
    // itself comes later and replaces it, not the other way round.
    if (plan.progress && settings.notchHUDEnabled()) {
        setContent(NotchHUDContent{NotchHUDContent::Progress{
            .eventLabel = plan.progress->eventLabel, .title = plan.progress->title, .subtitle = plan.progress->subtitle}});
        presentPanel(std::nullopt);
    }
    if (plan.activatesApplication)
        platform::Workspace::shared()->activateApplication();
    m_runMonitorCall(monitor, plan.call);
}
