#pragma once

#include "menubar/popup/MenuBarPopupViewModel.h"

#include <QAbstractButton>

class Spinner;

// One action tile of the popup's card: a symbol (or a spinner while its operation runs), the
// title and an optional caption, on a rounded control fill. Reached by Tab; Space, Enter and
// Return press it; its accessible name is its title.
class PopupTileButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit PopupTileButton(QWidget* parent = nullptr);

    void setTile(const popup::Tile& tile);
    const popup::Tile& tile() const { return m_tile; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeSpinner();

    popup::Tile m_tile{.action = popup::Quit{}};
    Spinner* m_spinner;
};
