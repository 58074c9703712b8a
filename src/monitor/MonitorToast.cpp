#include "monitor/DiskMonitorService.h"

#include "core/concurrency/Scheduler.h"
#include "core/settings/AppSettings.h"
#include "monitor/MonitorTexts.h"

#include <QMetaObject>

namespace {

constexpr std::chrono::milliseconds toastDuration{3500};
constexpr std::chrono::milliseconds attentionToastDuration{5500};

bool containsAny(const QString& text, std::initializer_list<const char*> words)
{
    for (const char* word : words)
        if (text.contains(QString::fromUtf8(word)))
            return true;
    return false;
}

} // namespace

ToastKind DiskMonitorService::toastKindForMessage(const QString& message)
{
    const QString lower = message.toLower();
    if (containsAny(lower, {"失敗", "無法", "錯誤", "failed", "unable", "error", "could not", "cannot"}))
        return ToastKind::error;
    if (containsAny(lower, {"佔用", "請點擊", "請先", "in use", "please"}))
        return ToastKind::warning;
    if (containsAny(lower, {"正在", "…", "...", "ing…", "ing..."}))
        return ToastKind::progress;
    return ToastKind::success;
}

void DiskMonitorService::showToast(const QString& message, std::optional<ToastKind> kind)
{
    const ToastKind resolved = kind.value_or(toastKindForMessage(message));

    // The text shows on the next turn of the event loop, after this call has returned.
    QMetaObject::invokeMethod(
        this,
        [this, message, resolved] {
            setStatusToast(message);
            setStatusToastKind(resolved);
        },
        Qt::QueuedConnection);

    // The timer compares by text only: a toast replaced in the meantime is left alone, and
    // the same text shown again is cleared by the first timer.
    const bool needsAttention = resolved == ToastKind::warning || resolved == ToastKind::error;
    m_clock->singleShot(needsAttention ? attentionToastDuration : toastDuration, this, [this, message] {
        if (m_statusToast && *m_statusToast == message)
            setStatusToast(std::nullopt);
    });
}

void DiskMonitorService::refreshWithFeedback()
{
    setRefreshSpinCount(m_refreshSpinCount + 1);
    refreshPhysicalVolumes();
    const qsizetype count = externalVolumes().size();
    showToast(monitor_texts::drivesRefreshed(AppSettings::shared().language(), count), ToastKind::success);
}
