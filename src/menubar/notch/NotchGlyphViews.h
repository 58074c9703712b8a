#pragma once

#include "menubar/notch/NotchPillModel.h"

#include <QBasicTimer>
#include <QColor>
#include <QString>
#include <QWidget>

// The small drawn parts of the card. Each draws what it is given and nothing else.

// A symbol of `symbolSize` centred in a fixed frame.
class NotchSymbolView final : public QWidget {
    Q_OBJECT
public:
    NotchSymbolView(QString systemName, double symbolSize, QColor color, QSize frame, QWidget* parent = nullptr);
    const QString& systemName() const { return m_systemName; }
    const QColor& color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_systemName;
    double m_symbolSize;
    QColor m_color;
};

// The small indeterminate progress indicator: spokes fading round a circle.
class NotchSpinner final : public QWidget {
    Q_OBJECT
public:
    explicit NotchSpinner(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QBasicTimer m_timer;
    int m_step = 0;
};

// The 4-high usage bar: a faint track and a fill from the leading edge.
class NotchUsageBar final : public QWidget {
    Q_OBJECT
public:
    NotchUsageBar(double usedFraction, HUDTint fill, QWidget* parent = nullptr);
    double fillWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_usedFraction;
    HUDTint m_fill;
};

// A filled dot in a volume's state colour; `ringWidth` draws a ring in the window colour.
class NotchStateDot final : public QWidget {
    Q_OBJECT
public:
    NotchStateDot(HUDTint tint, double diameter, double ringWidth = 0, QWidget* parent = nullptr);
    HUDTint tint() const { return m_tint; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HUDTint m_tint;
    double m_diameter;
    double m_ringWidth;
};

// The single card's icon tile: the volume symbol on a faint rounded square, with the state
// dot hanging over its lower right corner.
class NotchVolumeTile final : public QWidget {
    Q_OBJECT
public:
    NotchVolumeTile(QString systemName, HUDTint state, QWidget* parent = nullptr);
    HUDTint stateTint() const { return m_state; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_systemName;
    HUDTint m_state;
};

// The state badge: rounded bold text in the state colour on a capsule of the same colour.
class NotchBadge final : public QWidget {
    Q_OBJECT
public:
    NotchBadge(QString text, HUDTint tint, QWidget* parent = nullptr);
    const QString& text() const { return m_text; }
    HUDTint tint() const { return m_tint; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    HUDTint m_tint;
};

// The application's icon in the header; a drawn stand-in where the application has none.
class NotchAppIcon final : public QWidget {
    Q_OBJECT
public:
    explicit NotchAppIcon(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The faint line between the header and the body.
class NotchDivider final : public QWidget {
    Q_OBJECT
public:
    explicit NotchDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
