#pragma once

#include "updates/AppReleaseInfo.h"

#include <QString>
#include <QUrl>

#include <optional>

// The updater's published state.
class UpdateStatus {
public:
    enum class Kind { idle, checking, available, downloading, installing, upToDate, error };

    static UpdateStatus idle() { return UpdateStatus(Kind::idle); }
    static UpdateStatus checking() { return UpdateStatus(Kind::checking); }
    static UpdateStatus available(AppReleaseInfo release);
    static UpdateStatus downloading(double progress);
    static UpdateStatus installing() { return UpdateStatus(Kind::installing); }
    static UpdateStatus upToDate() { return UpdateStatus(Kind::upToDate); }
    // A finished message in the user's language. When the release could not be trusted, its
    // page is carried along so the sheet can offer it.
    static UpdateStatus error(QString message, std::optional<QUrl> releasePage = std::nullopt);

    Kind kind() const { return m_kind; }
    const std::optional<AppReleaseInfo>& release() const { return m_release; }
    double progress() const { return m_progress; }
    const QString& message() const { return m_message; }
    const std::optional<QUrl>& releasePage() const { return m_releasePage; }

    bool operator==(const UpdateStatus& other) const;

private:
    explicit UpdateStatus(Kind kind) : m_kind(kind) {}

    Kind m_kind;
    std::optional<AppReleaseInfo> m_release;
    double m_progress = 0;
    QString m_message;
    std::optional<QUrl> m_releasePage;
};
