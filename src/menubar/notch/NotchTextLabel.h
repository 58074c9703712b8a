#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

// A text of the card: one font and colour, at most `maxLines` lines, cut with an ellipsis
// where it does not fit. It may shrink below its natural width; a layout that gives it less
// room gets the ellipsis instead of an overflow.
class NotchTextLabel final : public QWidget {
    Q_OBJECT
public:
    NotchTextLabel(QString text, QFont font, QColor color, int maxLines = 1, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    const QColor& color() const { return m_color; }
    int maxLines() const { return m_maxLines; }
    // The lines as drawn at the current width, ellipsis included.
    QStringList visibleLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList linesForWidth(int width) const;

    QString m_text;
    QColor m_color;
    int m_maxLines;
};
