#pragma once

#include "ui/UiTint.h"

#include <QLabel>

#include <optional>
#include <utility>

// A text in one font and colour that never overflows its room: on one line it is elided
// (at the end, or in the middle for paths); with `maxLines` above 1 it wraps and the last
// line is elided; with 0 it wraps to its full height. Screen readers get the full text.
class ElidedLabel final : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void setTextStyle(const QFont& font, UiTint tint, double opacity = 1.0);
    void setTint(UiTint tint, double opacity = 1.0);
    void setElideMode(Qt::TextElideMode mode);
    void setMaxLines(int lines); // 1: one elided line; 0: unlimited
    void setTextIfChanged(const QString& text);
    bool isElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_maxLines != 1; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Layout {
        QStringList lines;
        bool elided = false;
    };
    Layout layoutFor(double width) const;
    double lineHeight(const QString& line) const;
    double linesHeight(const QStringList& lines) const;
    // Wrapping labels ask their layout for the height their lines need at the current width
    // (box layouts inside scroll areas do not follow height-for-width on their own).
    void fitHeight();

    // Layouts ask for the size hints many times over while a window is built and shown, and
    // every answer shapes the text anew: what depends only on the text and the font is kept
    // until either changes (the text is compared, as QLabel::setText is not ours to watch).
    struct TextMetrics {
        QString text;
        QFont font;
        double advance = 0;
        double lineHeight = 0;
        double ellipsisAdvance = 0;
    };
    const TextMetrics& textMetrics() const;
    // The lines for the last width asked, on the same terms and the same elide mode and
    // line limit.
    const Layout& cachedLayoutFor(double width) const;

    mutable std::optional<TextMetrics> m_metrics;
    mutable std::optional<std::pair<double, Layout>> m_layout;
    UiTint m_tint = UiTint::primary;
    double m_opacity = 1.0;
    Qt::TextElideMode m_elide = Qt::ElideRight;
    int m_maxLines = 1;
};
