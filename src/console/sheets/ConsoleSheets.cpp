/*
 * Hands the window's sheet chain a set of callbacks for each console sheet: one tells whether the
 * sheet should show, one clears that state and one builds the dialog. The state itself stays in
 * the settings and the monitor, so nothing here opens a sheet directly. The onboarding page is
 * likewise handed over as a maker function and built only when that is called.
 */
#include "console/sheets/ConsoleSheets.h"

#include "console/onboarding/OnboardingPermissionView.h"
#include "console/sheets/FormatVolumeWizardView.h"
#include "console/sheets/RenameVolumeSheetView.h"
#include "console/sheets/SettingsSheetView.h"
#include "console/shell/MainWindowView.h"
#include "console/shell/SheetChain.h"
#include "core/settings/AppSettings.h"
#include "monitor/DiskMonitorService.h"
#include "services/permission/PermissionService.h"

#include <QPointer>

void addConsoleSheets(SheetChain& chain, DiskMonitorService& monitor, AppSettings& settings)
{
    // The callbacks can run long after this call, so they hold guarded pointers that turn null
    // when the object is destroyed. They then answer "not showing", do nothing or return no
    // dialog.
    QPointer<DiskMonitorService> m(&monitor);
    QPointer<AppSettings> s(&settings);

    chain.add({.name = QStringLiteral("settings"),
               .isShowing = [s] { return s && s->isShowingSettings(); },
               .reset = [s] { if (s) s->setIsShowingSettings(false); },
               .factory = [s, m](QWidget* parent) -> QDialog* {
                   return s && m ? new SettingsSheetView(*s, *m, parent) : nullptr;
               }},
              &settings, &AppSettings::isShowingSettingsChanged);

    // The id tells two volumes apart: moving from one to another leaves isShowing true, so the
    // flag alone would not reveal the change. Without a volume the id is an empty string.
    chain.add({.name = QStringLiteral("rename"),
               .isShowing = [m] { return m && m->renamingVolume().has_value(); },
               .reset = [m] { if (m) m->setRenamingVolume(std::nullopt); },
               .factory = [s, m](QWidget* parent) -> QDialog* {
                   return s && m ? new RenameVolumeSheetView(*m, *s, parent) : nullptr;
               },
               .identity = [m] { return m && m->renamingVolume() ? m->renamingVolume()->id() : QString(); }},
              &monitor, &DiskMonitorService::renamingVolumeChanged);

    chain.add({.name = QStringLiteral("format"),
               .isShowing = [m] { return m && m->formattingVolume().has_value(); },
               .reset = [m] { if (m) m->setFormattingVolume(std::nullopt); },
               .factory = [s, m](QWidget* parent) -> QDialog* {
                   return s && m ? new FormatVolumeWizardView(*m, *s, parent) : nullptr;
               },
               .identity = [m] { return m && m->formattingVolume() ? m->formattingVolume()->id() : QString(); }},
              &monitor, &DiskMonitorService::formattingVolumeChanged);
}

void addOnboardingPage(MainWindowView& view, AppSettings& settings)
{
    // settings is captured by reference, so it must outlive every call of the maker.
    view.setOnboardingPageMaker([&settings] { return new OnboardingPermissionView(PermissionService::shared(), settings); });
}
