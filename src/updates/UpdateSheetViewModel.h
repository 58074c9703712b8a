#pragma once

#include "core/text/AppLanguage.h"
#include "updates/UpdateStatus.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// Everything the update sheet shows for one status, version and language.
struct UpdateSheetViewModel {
    enum class Content { checking, upToDate, available, downloading, installing, error };
    enum class Action { close, later, install, retry, done, openReleasePage };
    struct Button {
        Action action;
        QString title;
        bool isProminent = false;
        bool operator==(const Button&) const = default;
    };

    QString title;
    QString versionLine;
    bool showsCloseButton = true;
    Content content = Content::checking;
    QString headline;      // the line of the content (an error's message verbatim)
    QString detail;        // up to date: the detail line
    QString releaseNotes;  // available: shown in the notes box when not empty
    double progress = 0;   // downloading
    QString percentage;    // downloading: whole percent, truncated
    std::optional<Button> pageButton; // the plain "Open in Browser" at the leading edge
    QList<Button> buttons;            // trailing, left to right
    std::optional<AppReleaseInfo> release; // the release the install button installs
    std::optional<QUrl> pageURL;           // what "Open in Browser" opens

    static UpdateSheetViewModel make(const UpdateStatus& status, const QString& currentVersion, AppLanguage language);
};
