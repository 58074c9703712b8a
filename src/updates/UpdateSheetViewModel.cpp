/*
 * Turns one update status into what the update sheet displays, in a single pass with no state
 * kept. The title, version line and close-button flag are filled for every status, then one switch
 * on the kind adds the content, headline, buttons and any payload of that kind. Fields a kind does
 * not set keep the header's defaults, so an absent page button or an empty detail means there is
 * nothing to show.
 */
#include "updates/UpdateSheetViewModel.h"

#include "core/text/Pick.h"

UpdateSheetViewModel UpdateSheetViewModel::make(const UpdateStatus& status, const QString& currentVersion,
                                                AppLanguage language)
{
    const bool zh = language == AppLanguage::zhHant;
    using Kind = UpdateStatus::Kind;
    UpdateSheetViewModel model;
    model.title = pick(language, "Brindleaf Software Update", "Brindleaf 軟體更新");
    model.versionLine = pick(language, "Current version: v", "目前版本：v") + currentVersion;
    // While installing, the sheet offers neither this close button nor any in the button list; a
    // download has no buttons either but can still be closed.
    model.showsCloseButton = status.kind() != Kind::installing;
    const Button done{Action::done, pick(language, "Done", "完成"), true};
    const Button page{Action::openReleasePage, pick(language, "Open in Browser", "在瀏覽器開啟"), false};

    switch (status.kind()) {
    case Kind::idle:
    case Kind::checking:
        model.content = Content::checking;
        model.headline = pick(language, "Checking for updates...", "正在檢查最新版本...");
        model.buttons = {done};
        break;
    case Kind::upToDate:
        model.content = Content::upToDate;
        model.headline = pick(language, "You're up to date", "您目前已安裝最新版本");
        // The version stands mid-sentence, so each language builds its whole sentence instead of
        // appending to a picked prefix.
        model.detail = zh ? QStringLiteral("Brindleaf v") + currentVersion + QStringLiteral(" 已是最新版本。")
                          : QStringLiteral("Brindleaf v") + currentVersion
                              + QStringLiteral(" is currently the newest version available.");
        model.buttons = {done};
        break;
    case Kind::available: {
        // Dereferencing is valid because a status of this kind can be made only by
        // UpdateStatus::available(), which always stores a release.
        const AppReleaseInfo& release = *status.release();
        model.content = Content::available;
        model.headline = pick(language, "New Version Available: v", "發現新版本 v") + release.version;
        model.releaseNotes = release.releaseNotes;
        model.release = release;
        model.pageURL = release.htmlURL;
        model.pageButton = page;
        model.buttons = {{Action::later, pick(language, "Later", "稍後提醒"), false},
                         {Action::install, pick(language, "Install and Relaunch", "立即更新並重新啟動"), true}};
        break;
    }
    case Kind::downloading:
        model.content = Content::downloading;
        model.headline = pick(language, "Downloading update...", "正在下載最新安裝檔...");
        model.progress = status.progress();
        // The cast drops the fraction: 0.996 becomes 99.6 and shows as 99%, so a nearly finished
        // download does not read 100%.
        model.percentage = QString::number(static_cast<qint64>(status.progress() * 100)) + QLatin1Char('%');
        break;
    case Kind::installing:
        model.content = Content::installing;
        model.headline = pick(language, "Installing update and relaunching Brindleaf...", "正在安裝更新並重新啟動 Brindleaf...");
        break;
    case Kind::error:
        model.content = Content::error;
        // The message arrives already worded in a language, so it is not picked again here.
        model.headline = status.message();
        if (status.releasePage()) {
            // An update that could not be trusted is still one click from its page.
            model.pageURL = *status.releasePage();
            // The button and its URL are set together; without a release page both stay empty.
            model.pageButton = page;
        }
        model.buttons = {{Action::close, pick(language, "Close", "關閉"), false}, {Action::retry, pick(language, "Retry", "重試"), true}};
        break;
    }
    return model;
}
