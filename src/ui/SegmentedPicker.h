#pragma once

#include <QButtonGroup>
#include <QStringList>
#include <QWidget>

class QHBoxLayout;

// A row of mutually exclusive segments (the settings tabs, the prompt-mode choice). Each
// segment is a checkable button named by its text, reached by Tab and pressed by Space or
// Enter. A click asks for the index (`indexRequested`); the shown index changes only through
// setCurrentIndex, so the picker always shows its model.
class SegmentedPicker final : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedPicker(QWidget* parent = nullptr);

    void setItems(const QStringList& items); // keeps the buttons when only texts change
    void setCurrentIndex(int index);
    int currentIndex() const { return m_current; }
    int count() const { return static_cast<int>(m_items.size()); }
    QAbstractButton* segment(int index) const;

Q_SIGNALS:
    void indexRequested(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* m_layout;
    QButtonGroup m_group;
    QStringList m_items;
    int m_current = -1;
};
