/*
 * Puts the menu models on screen as Qt menus and turns a chosen item back into a command. Changes
 * of selection, volumes or language ask m_rebuild for a rebuild; rebuild() then takes fresh inputs
 * and sync() writes each model into its menu. A triggered action carries its command to run(),
 * which emits a signal for about and quit and calls the monitor for the drive commands.
 */
#include "app/AppMenuBar.h"

#include "monitor/DiskMonitorService.h"
#include "core/settings/AppSettings.h"
#include "ui/CoalescedCall.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAppMenu, "brindleaf.app.menu")

namespace {

// Key of the dynamic property that holds an action's command as an int: sync() writes it and the
// triggered handler casts it back.
const char* const commandProperty = "brindleafCommand";

// The monitor's operations start at once and report by themselves.
void start(QCoro::Task<> task)
{
    // A QCoro task runs on after its handle is destroyed, so dropping it here gives up only the
    // result.
    Q_UNUSED(task);
}

} // namespace

AppMenuBar::AppMenuBar(DiskMonitorService* monitor, QString ejectAllHotKeyText, QWidget* parent)
    : QMenuBar(parent)
    , m_monitor(monitor)
    , m_hotKeyText(std::move(ejectAllHotKeyText))
    , m_appMenu(addMenu(QStringLiteral("Brindleaf")))
    , m_driveMenu(addMenu(QString()))
    , m_rebuild(new CoalescedCall([this] { rebuild(); }, this))
{
    const auto request = [this] { m_rebuild->request(); };
    if (monitor) {
        connect(monitor, &DiskMonitorService::selectedVolumeIDChanged, this, request);
        connect(monitor, &DiskMonitorService::volumesChanged, this, request);
    }
    connect(&AppSettings::shared(), &AppSettings::languageChanged, this, request);
    // The first fill is made directly, so both menus have their items when the constructor
    // returns; m_driveMenu has no title until then.
    rebuild();
}

AppMenuInputs AppMenuBar::currentInputs() const
{
    AppMenuInputs inputs{.language = AppSettings::shared().language(), .ejectAllHotKeyText = m_hotKeyText};
    // With the monitor gone the selection stays empty, and driveMenu() then turns off the items
    // that need a mounted volume.
    if (m_monitor)
        inputs.selectedVolume = m_monitor->selectedVolume();
    return inputs;
}

void AppMenuBar::rebuild()
{
    const AppMenuInputs inputs = currentInputs();
    // The leading :: is needed: this class has getters called applicationMenu() and driveMenu(),
    // which would hide the free functions.
    sync(m_appMenu, ::applicationMenu(inputs));
    sync(m_driveMenu, ::driveMenu(inputs));
}

void AppMenuBar::sync(QMenu* menu, const AppMenu& model)
{
    menu->setTitle(model.title);
    QList<QAction*> actions = menu->actions();
    // Actions are made anew only when the count differs. The Drive menu goes from 0 to 5 items on
    // the first call; a later language change finds 5 and 5 and rewrites only texts and enabled
    // states. A model of unchanged length must therefore keep the same command, shortcut or
    // separator at each position.
    if (actions.size() != model.items.size()) {
        menu->clear();
        for (const AppMenuItem& item : model.items) {
            if (item.isSeparator()) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(QString());
            action->setProperty(commandProperty, static_cast<int>(*item.command));
            action->setShortcut(item.shortcut);
            action->setShortcutContext(Qt::WindowShortcut);
            if (item.command == AppMenuCommand::quit)
                action->setMenuRole(QAction::QuitRole);
            else if (item.command == AppMenuCommand::about)
                action->setMenuRole(QAction::AboutRole);
            connect(action, &QAction::triggered, this,
                    [this, action] { run(static_cast<AppMenuCommand>(action->property(commandProperty).toInt())); });
        }
        // The list taken above still describes the menu before clear(), so it is read again before
        // the loop below pairs actions with items by index.
        actions = menu->actions();
    }
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const AppMenuItem& item = model.items[i];
        if (item.isSeparator())
            continue;
        QString text = item.text;
        // Qt takes a single & as a mnemonic mark, so "A & B" is passed as "A && B" to show one.
        // replace() edits in place, hence the copy of the item's text.
        actions[i]->setText(text.replace(QLatin1Char('&'), QStringLiteral("&&")));
        actions[i]->setEnabled(item.enabled);
    }
}

void AppMenuBar::run(AppMenuCommand command)
{
    // Null once the monitor is destroyed; the drive commands then do nothing, while about and quit
    // still work.
    DiskMonitorService* monitor = m_monitor.data();
    switch (command) {
    case AppMenuCommand::about:
        Q_EMIT aboutRequested();
        return;
    case AppMenuCommand::quit:
        Q_EMIT quitRequested();
        return;
    case AppMenuCommand::openInFinder:
        // The selection may have changed since the menu was drawn: check it again.
        if (monitor) {
            const std::optional<DiskVolume> selected = monitor->selectedVolume();
            if (selected && selected->isMounted())
                monitor->openInFinder(*selected);
        }
        return;
    case AppMenuCommand::ejectSelected:
        qCInfo(lcAppMenu) << "clean and eject the selected volume";
        if (monitor)
            start(monitor->cleanAndEjectSelected());
        return;
    case AppMenuCommand::refresh:
        if (monitor)
            monitor->refreshWithFeedback();
        return;
    case AppMenuCommand::ejectAll:
        qCInfo(lcAppMenu) << "eject all";
        if (monitor)
            start(monitor->requestEjectAll());
        return;
    }
}
