/*
 * Builds the statuses that carry a payload and compares statuses by value. Each factory tags the
 * object with its kind and fills just the fields of that kind, leaving the rest at their defaults,
 * so readers check the kind before using a payload.
 */
#include "updates/UpdateStatus.h"

UpdateStatus UpdateStatus::available(AppReleaseInfo release)
{
    UpdateStatus status(Kind::available);
    status.m_release = std::move(release);
    return status;
}

UpdateStatus UpdateStatus::downloading(double progress)
{
    UpdateStatus status(Kind::downloading);
    status.m_progress = progress;
    return status;
}

UpdateStatus UpdateStatus::error(QString message, std::optional<QUrl> releasePage)
{
    UpdateStatus status(Kind::error);
    status.m_message = std::move(message);
    status.m_releasePage = std::move(releasePage);
    return status;
}

bool UpdateStatus::operator==(const UpdateStatus& other) const
{
    if (m_kind != other.m_kind)
        return false;
    // Compares only the payload belonging to the shared kind.
    switch (m_kind) {
    case Kind::available:
        return m_release == other.m_release;
    case Kind::downloading:
        // Exact comparison: 0.50 and 0.51 are different statuses.
        return m_progress == other.m_progress;
    case Kind::error:
        return m_message == other.m_message && m_releasePage == other.m_releasePage;
    default:
        return true;
    }
}
