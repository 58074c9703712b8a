#pragma once

#include <QUrl>
#include <QWidget>

class QLabel;

// The application's icon on a dashed card, offered as a drag source: a drag carries one
// item, the application's own location as a file URL, for the system's permission list.
// It accepts no drops.
class AppIconDragCard final : public QWidget {
    Q_OBJECT
public:
    explicit AppIconDragCard(QWidget* parent = nullptr);

    void setApplicationURL(const QUrl& url) { m_url = url; }
    const QUrl& applicationURL() const { return m_url; }
    void setCaption(const QString& caption);
    // What a drag from the card hands out.
    static class QMimeData* makeDragData(const QUrl& url);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QUrl m_url;
    QLabel* m_caption = nullptr;
    QPoint m_pressAt;
    bool m_pressed = false;
};
