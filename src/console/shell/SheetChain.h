#pragma once

#include <QDialog>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>


class QWidget;

// The one presenter of the console window's modal sheets (settings, rename, format wizard,
// update, issue report). Each sheet is bound both ways to a published member of its owner:
// setting the member presents the sheet window-modal over the console; closing the sheet in
// any way (its own buttons, Escape, the window manager) resets the member. One sheet shows
// at a time; a sheet whose member is raised while another is open waits and appears when
// the open one closes, if its member still asks for it.
//
// Adding a sheet is one entry, for example in the composition of the console window:
//
//     chain.add({.name = QStringLiteral("rename"),
//                .isShowing = [&monitor] { return monitor.renamingVolume().has_value(); },
//                .reset = [&monitor] { monitor.setRenamingVolume(std::nullopt); },
//                .factory = [&](QWidget* parent) { return new RenameVolumeSheet(monitor, settings, parent); },
//                // optional: a sheet shown for another identity replaces the open one
//                .identity = [&monitor] { return monitor.renamingVolume() ? monitor.renamingVolume()->id() : QString(); }},
//               &monitor, &DiskMonitorService::renamingVolumeChanged);
//
// The factory builds a QDialog (parent: the console window) each time the sheet opens; the
// chain opens it with QDialog::open() and deletes it after it closes. A dialog closes itself
// with accept(), reject() or done(); it need not touch the member, the chain resets it. The
// owner's change signal is only a hint: the chain reads every member again once per turn
// of the event loop, so several changes in one turn present at most one sheet.
class SheetChain final : public QObject {
    Q_OBJECT
public:
    struct Entry {
        QString name;
        std::function<bool()> isShowing;
        std::function<void()> reset;
        std::function<QDialog*(QWidget* parent)> factory;
        std::function<QString()> identity; // may be empty
    };

    explicit SheetChain(QWidget* window);
    ~SheetChain() override;

    // Registers a sheet; `signal` is the owner's change signal of the member.
    template <typename Owner, typename Signal>
    void add(Entry entry, const Owner* owner, Signal signal)
    {
        addEntry(std::move(entry));
        connect(owner, signal, this, &SheetChain::scheduleSync);
    }

    // The sheet shown now (empty when none) and its dialog.
    QString currentName() const;
    QDialog* currentDialog() const { return m_dialog; }
    // The sheets waiting for the open one to close, in the order they were raised.
    QStringList waiting() const { return m_waiting; }
    QStringList names() const;

    // Reads every member again now (tests, and the window when it is shown).
    void sync();

Q_SIGNALS:
    void currentChanged(const QString& name);

private:
    void addEntry(Entry entry);
    void scheduleSync();
    void present(int index);
    void closeCurrent();
    void onFinished(QDialog* dialog);
    int indexOf(const QString& name) const;

    QPointer<QWidget> m_window;
    QList<Entry> m_entries;
    QPointer<QDialog> m_dialog;
    int m_current = -1;
    QString m_currentIdentity;
    QStringList m_waiting;
    bool m_syncScheduled = false;
    bool m_closingProgrammatically = false;
};
