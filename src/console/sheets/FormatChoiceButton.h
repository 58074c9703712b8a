#pragma once

#include "console/sheets/FormatWizardViewModel.h"
#include "console/sheets/SheetParts.h"

class ChoiceMark;
class QLabel;

// One format the wizard offers: a scenario card (exFAT, NTFS) with title, badge and
// description, or a compact advanced row (APFS, FAT32) with title and badge. A format this
// system cannot make is shown disabled with the reason beneath its title.
class FormatChoiceButton final : public ContentButton {
    Q_OBJECT
public:
    enum class Kind { card, compactRow };
    FormatChoiceButton(Kind kind, QWidget* parent = nullptr);

    void render(const FormatChoice& choice);
    FileSystemFormat format() const { return m_format; }
    // Why the format cannot be made here. It lies beside the button, not on it, so it stays
    // readable while the button itself is greyed out; the owner places it under the button.
    QLabel* reasonLabel() const { return m_reason; }

private:
    Kind m_kind;
    FileSystemFormat m_format = FileSystemFormat::exfat;
    ChoiceMark* m_mark = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_badge = nullptr;
    QLabel* m_description = nullptr; // cards only
    QLabel* m_reason = nullptr;
};
