/*
 * Matches the one open dialog to the state its entries report. Change signals queue a single
 * sync(), which closes or reopens the current sheet, updates the waiting list and presents the
 * next. A dialog closed by the user goes through onFinished(), which resets the member; one closed
 * by the chain does not, as the member has already changed.
 */
#include "console/shell/SheetChain.h"

#include <QDialog>

#include <QLoggingCategory>
#include <QMetaObject>
#include <QWidget>

Q_LOGGING_CATEGORY(lcSheets, "brindleaf.console.sheets")

SheetChain::SheetChain(QWidget* window)
    : QObject(window)
    , m_window(window)
{
}

SheetChain::~SheetChain()
{
    if (m_dialog) {
        // With the flag up, onFinished() ignores the dialog, so tearing down the chain does not
        // reset the member.
        m_closingProgrammatically = true;
        delete m_dialog.data();
    }
}

void SheetChain::addEntry(Entry entry)
{
    // Waiting sheets are kept and found by name, so names must be unique.
    Q_ASSERT(indexOf(entry.name) < 0);
    m_entries.append(std::move(entry));
    scheduleSync();
}

QStringList SheetChain::names() const
{
    QStringList result;
    for (const Entry& entry : m_entries)
        result.append(entry.name);
    return result;
}

QString SheetChain::currentName() const
{
    return m_current >= 0 ? m_entries[m_current].name : QString();
}

int SheetChain::indexOf(const QString& name) const
{
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].name == name)
            return i;
    return -1;
}

void SheetChain::scheduleSync()
{
    if (m_syncScheduled)
        return;
    m_syncScheduled = true;
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before sync(), so a change made while it runs queues another pass.
        m_syncScheduled = false;
        sync();
    }, Qt::QueuedConnection);
}

void SheetChain::sync()
{
    // The open sheet first: its member may have been reset, or moved to another volume.
    if (m_current >= 0) {
        const Entry& entry = m_entries[m_current];
        if (!entry.isShowing()) {
            qCDebug(lcSheets) << "member reset, closing" << entry.name;
            closeCurrent();
        } else if (entry.identity && entry.identity() != m_currentIdentity) {
            qCDebug(lcSheets) << "member moved to another item, reopening" << entry.name;
            // closeCurrent() sets m_current to -1, so the index is saved first. The reopened sheet
            // goes ahead of those waiting.
            const int index = m_current;
            closeCurrent();
            present(index);
            return;
        }
    }
    // Remember the order in which waiting sheets were raised; forget those no longer asked for.
    for (int i = 0; i < m_entries.size(); ++i) {
        // If B is raised in one turn and A in a later one, B opens first even when A was
        // registered earlier; raised in the same turn, they follow registration order.
        const QString& name = m_entries[i].name;
        const bool asked = i != m_current && m_entries[i].isShowing();
        if (asked && !m_waiting.contains(name))
            m_waiting.append(name);
        else if (!asked)
            m_waiting.removeAll(name);
    }
    if (m_current < 0 && !m_waiting.isEmpty())
        present(indexOf(m_waiting.takeFirst()));
}

void SheetChain::present(int index)
{
    const Entry& entry = m_entries[index];
    QDialog* dialog = entry.factory(m_window);
    if (!dialog) {
        qCWarning(lcSheets) << "no dialog for" << entry.name;
        return;
    }
    m_current = index;
    m_currentIdentity = entry.identity ? entry.identity() : QString();
    m_dialog = dialog;
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QDialog::finished, this, [this, dialog] { onFinished(dialog); });
    qCDebug(lcSheets) << "presenting" << entry.name;
    dialog->open();
    Q_EMIT currentChanged(entry.name);
}

void SheetChain::closeCurrent()
{
    // The state is cleared and the signal disconnected before done(), which would otherwise report
    // a close by the user.
    QPointer<QDialog> dialog = m_dialog;
    m_current = -1;
    m_dialog = nullptr;
    m_currentIdentity.clear();
    if (dialog) {
        m_closingProgrammatically = true;
        dialog->disconnect(this);
        dialog->done(QDialog::Rejected);
        dialog->deleteLater();
        m_closingProgrammatically = false;
    }
    Q_EMIT currentChanged(QString());
}

void SheetChain::onFinished(QDialog* dialog)
{
    if (m_closingProgrammatically || dialog != m_dialog)
        return;
    const Entry& entry = m_entries[m_current];
    m_current = -1;
    m_dialog = nullptr;
    m_currentIdentity.clear();
    // Deferred, because the dialog is still emitting its finished signal.
    dialog->deleteLater();
    qCDebug(lcSheets) << "closed by the user" << entry.name;
    // The way back: a closed sheet leaves its member false or empty.
    if (entry.isShowing())
        entry.reset();
    Q_EMIT currentChanged(QString());
    // Needed even when the member was already reset, so that a waiting sheet gets its turn.
    scheduleSync();
}
