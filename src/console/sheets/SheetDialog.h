#pragma once

#include <QDialog>

class QAbstractButton;

// The frame every sheet of the console window shares: a window-modal dialog whose
// keyboard follows the sheet, not Qt's dialog defaults.
//  - Return and Enter press the sheet's one default button when it is enabled, and
//    nothing else: a focused Cancel or Back is pressed with Space, never by Return.
//  - Escape and the window's own close button act as the sheet's cancel only where the
//    sheet allows it (escapeAllowed()); elsewhere they do nothing.
//  - The sheet closes itself when its model says so (closeFromModel()); a close by the
//    user first tells the model (userDismissed()).
class SheetDialog : public QDialog {
    Q_OBJECT
public:
    explicit SheetDialog(QWidget* parent = nullptr);

    // Closes without telling the model again (the model closed the sheet).
    void closeFromModel();

    void reject() override;

protected:
    virtual bool escapeAllowed() const = 0;
    // The button Return presses; nullptr for a sheet without one.
    virtual QAbstractButton* defaultButton() const { return nullptr; }
    // Resets the member the sheet is bound to.
    virtual void userDismissed() = 0;
    // A fixed width and the height its wrapped texts need at that width, no more: the
    // minimum sizes of wrapping labels would otherwise stretch the sheet.
    void fitHeightToWidth(int width);
    // Drops the sizes every level measured for texts that have just changed.
    void forgetMeasuredSizes();
    void showEvent(QShowEvent* event) override;

private:
    void pressDefault();

    int m_fitWidth = 0;
};
