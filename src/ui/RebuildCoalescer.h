#pragma once

#include <QObject>

#include <functional>

// Turns any number of change signals within one turn of the event loop into one rebuild
// on the next turn. Connect every change signal to schedule().
class RebuildCoalescer final : public QObject {
    Q_OBJECT
public:
    explicit RebuildCoalescer(std::function<void()> rebuild, QObject* parent = nullptr);

    void schedule();
    bool isScheduled() const { return m_scheduled; }
    // Runs a scheduled rebuild now (tests, and a window about to be shown).
    void flush();
    int rebuildCount() const { return m_count; }

private:
    std::function<void()> m_rebuild;
    bool m_scheduled = false;
    int m_count = 0;
};
