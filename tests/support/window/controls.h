#pragma once

// For the window tests only: header only.

#include <QMenu>
#include <QObject>
#include <QWidget>
#include <QtGlobal>

// The control of that object name in the window, found as the language packs find it: among the
// window's own widgets, menus and actions, breadth first, without looking into other windows
// parented to it (the dialogs belong to the main window). A missing control ends the test.
template <typename Control = QWidget> Control* control(const QWidget* window, const QString& name)
{
    QObjectList pending = window->children();
    while (!pending.isEmpty()) {
        QObject* object = pending.takeFirst();
        // Menus are windows of their own, but belong to their window's menu bar.
        if (object->isWidgetType() && static_cast<QWidget*>(object)->isWindow()
            && qobject_cast<QMenu*>(object) == nullptr)
            continue;
        if (object->objectName() == name) {
            if (auto* found = qobject_cast<Control*>(object))
                return found;
        }
        pending.append(object->children());
    }
    qFatal("%s has no control named %s of the expected type", qPrintable(window->objectName()), qPrintable(name));
}
