#pragma once

#include <QAbstractButton>

// An on/off switch. Checkable; Space, Enter and Return flip it; its accessible name must be
// set by the owner (the text of the row it belongs to). A click only asks for the change
// (`toggleRequested`) when `setFollowsModel(true)`: the switch then moves only when the
// owner sets the state it read back from its model.
class SwitchButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit SwitchButton(QWidget* parent = nullptr);

    void setFollowsModel(bool follows) { m_followsModel = follows; }
    // Sets the shown state without announcing a request.
    void setOn(bool on);

    QSize sizeHint() const override { return {40, 24}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void toggleRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void nextCheckState() override;

private:
    bool m_followsModel = false;
};
