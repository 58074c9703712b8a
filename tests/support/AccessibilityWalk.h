#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QObject>
#include <QString>
#include <QStringList>

// The roles a screen reader announces as something to act on.
inline bool isInteractiveRole(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::PageTab:
    case QAccessible::ListItem:
    case QAccessible::MenuItem:
    case QAccessible::Link:
        return true;
    default:
        return false;
    }
}

// Walks the visible accessibility tree below `node`, counting the interactive objects and
// noting the class of each one a screen reader would announce without a name.
inline void collectUnnamed(QAccessibleInterface* node, QStringList& unnamed, int& interactive)
{
    if (!node || node->state().invisible)
        return;
    if (isInteractiveRole(node->role())) {
        ++interactive;
        if (node->text(QAccessible::Name).trimmed().isEmpty()) {
            QObject* object = node->object();
            unnamed.append(object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("?"));
        }
    }
    for (int i = 0; i < node->childCount(); ++i)
        collectUnnamed(node->child(i), unnamed, interactive);
}
