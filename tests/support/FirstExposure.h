#pragma once

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <optional>

// Takes the picture drawn when a window is first exposed, before anything after it can draw.
class FirstExposure final : public QObject {
public:
    explicit FirstExposure(QWidget& window)
        : m_window(window)
    {
        window.winId(); // makes the native window, before it is shown
        window.windowHandle()->installEventFilter(this);
    }

    std::optional<QImage> picture;

    // What the window shows now.
    QImage now() const { return QGuiApplication::primaryScreen()->grabWindow(m_window.winId()).toImage(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (picture || event->type() != QEvent::Expose || !static_cast<QWindow*>(watched)->isExposed())
            return false;
        watched->event(event); // draws the picture
        picture = now();
        return true;
    }

private:
    QWidget& m_window;
};
