#pragma once

#include <QObject>

#include <functional>

// Runs a function once on the next turn of the event loop, however often it was asked for
// during this turn: a burst of change signals becomes one rebuild.
class CoalescedCall final : public QObject {
    Q_OBJECT
public:
    explicit CoalescedCall(std::function<void()> call, QObject* parent = nullptr);

    void request();
    bool isPending() const { return m_pending; }
    // Runs now when a call is pending (a view about to be shown wants the current state).
    void flush();

private:
    std::function<void()> m_call;
    bool m_pending = false;
};
