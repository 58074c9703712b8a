#pragma once

#include "console/detail/CardFrame.h"
#include "console/model/VolumeDetailModel.h"

class ElidedLabel;
class QHBoxLayout;
class SwitchButton;
class SymbolView;
class TintedButton;

// The banners of a locked or held volume: symbol on a tinted circle, title, description
// and one prominent button.
class BannerView final : public CardFrame {
    Q_OBJECT
public:
    explicit BannerView(UiTint tint, QWidget* parent = nullptr);
    void setModel(const BannerModel& model);
    TintedButton* button() const { return m_button; }

Q_SIGNALS:
    void actionRequested(ConsoleActionKind kind, bool cleanGhostFirst);

private:
    BannerModel m_model;
    SymbolView* m_symbol;
    ElidedLabel* m_title;
    ElidedLabel* m_description;
    TintedButton* m_button;
};

// The automation card: the network-share cleaner with its folder button, or the drive's
// Spotlight switch.
class AutomationCardView final : public CardFrame {
    Q_OBJECT
public:
    explicit AutomationCardView(QWidget* parent = nullptr);
    void setModel(const AutomationCardModel& model);
    TintedButton* button() const { return m_button; }
    SwitchButton* toggle() const { return m_switch; }

Q_SIGNALS:
    void actionRequested(ConsoleActionKind kind, bool cleanGhostFirst);

private:
    AutomationCardModel m_model;
    SymbolView* m_titleSymbol;
    ElidedLabel* m_title;
    SymbolView* m_rowSymbol;
    ElidedLabel* m_rowTitle;
    ElidedLabel* m_rowDescription;
    TintedButton* m_button;
    SwitchButton* m_switch;
};

// The specs footer: file system, device node and mount path.
class SpecsFooterView final : public CardFrame {
    Q_OBJECT
public:
    explicit SpecsFooterView(QWidget* parent = nullptr);
    void setModel(const QList<SpecItemModel>& items);

private:
    QList<ElidedLabel*> m_labels;
    QList<ElidedLabel*> m_values;
};
