#pragma once

#include "console/model/ConsoleAction.h"
#include "console/model/VolumeDetailModel.h"

#include <QScrollArea>

#include <optional>

class AutomationCardView;
class BannerView;
class CardFrame;
class HeroCardView;
class SpecsFooterView;

// The detail page of one volume: hero card, the two banners, the automation card and the
// specs footer in a vertical scroll view. Draws its model in place and forwards
// every click as a ConsoleAction carrying the volume the page was drawn with.
class VolumeDetailView final : public QScrollArea {
    Q_OBJECT
public:
    explicit VolumeDetailView(QWidget* parent = nullptr);

    void setModel(const VolumeDetailModel& model, const DiskVolume& volume);
    const VolumeDetailModel& model() const { return m_model; }

    HeroCardView* hero() const { return m_hero; }
    BannerView* dirtyBanner() const { return m_dirty; }
    BannerView* blockerBanner() const { return m_blocker; }
    AutomationCardView* automationCard() const { return m_automation; }

Q_SIGNALS:
    void actionRequested(const ConsoleAction& action);

private:
    void forward(ConsoleActionKind kind, bool cleanGhostFirst);

    VolumeDetailModel m_model;
    std::optional<DiskVolume> m_volume;
    CardFrame* m_heroFrame;
    HeroCardView* m_hero;
    BannerView* m_dirty;
    BannerView* m_blocker;
    AutomationCardView* m_automation;
    SpecsFooterView* m_specs;
};
