/*
 * Turns dropped links or text into one string and lets a widget accept them. The constructor
 * parents the filter to the target and watches its events, offering a copy while the accepting
 * callback agrees and emitting textDropped on a drop.
 */
#include "ui/mainwindow/addressdroptarget.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

QString droppedAddressText(const QMimeData& data)
{
    // When links and plain text come together, only the links are used, one a line.
    if (data.hasUrls()) {
        QStringList links;
        for (const QUrl& url : data.urls())
            links.append(url.toString());
        return links.join(u'\n');
    }
    return data.hasText() ? data.text() : QString();
}

AddressDropTarget::AddressDropTarget(QWidget* target, std::function<bool()> accepting)
    : QObject(target)
    , m_accepting(std::move(accepting))
{
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

bool AddressDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        const QMimeData* data = drag->mimeData();
        if (data && (data->hasUrls() || data->hasText()) && m_accepting()) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        // Drag events are consumed either way, so the widget's own drag handling never sees them.
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // The callback is asked again at the drop itself, since the state may have changed during
        // the drag.
        if (!drop->mimeData() || !m_accepting()) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        Q_EMIT textDropped(droppedAddressText(*drop->mimeData()));
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
