/*
 * Shows one SettingsSwitchRow and turns a click into a request carrying its setting's key.
 * render() stores that key along with the texts and state, so it has to run before clicks can name
 * the right setting.
 */
#include "console/sheets/SettingsSwitchRow.h"

#include "console/sheets/SheetText.h"
#include "ui/SwitchButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

SettingsSwitchRowView::SettingsSwitchRowView(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = SheetText::label({.size = 13, .weight = QFont::Medium, .wrap = true}, this);
    m_subtitle = SheetText::label({.size = 11, .tint = UiTint::secondary, .wrap = true}, this);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    m_switch = new SwitchButton(this);
    m_switch->setFollowsModel(true);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    // The requested value is the opposite of the state still shown: a switch that is off asks for
    // true, and changes through the next render().
    connect(m_switch, &SwitchButton::toggleRequested, this,
            [this] { Q_EMIT toggleRequested(m_key, !m_switch->isChecked()); });
}

void SettingsSwitchRowView::render(const SettingsSwitchRow& row)
{
    m_key = row.key;
    SheetText::setText(m_title, row.title);
    SheetText::setText(m_subtitle, row.subtitle);
    m_switch->setOn(row.isOn);
    m_switch->setAccessibleName(row.title);
    m_switch->setAccessibleDescription(row.subtitle);
}
