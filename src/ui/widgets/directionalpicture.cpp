/*
 * Holds both pictures and shows the one that matches isRightToLeft(). It does this once in the
 * constructor and again whenever a layout-direction change reaches changeEvent, after the base
 * label has handled the event.
 */
#include "ui/widgets/directionalpicture.h"

#include <QEvent>

DirectionalPicture::DirectionalPicture(const QPixmap& leftToRight, const QPixmap& rightToLeft, QWidget* parent)
    : QLabel(parent)
    , m_leftToRight(leftToRight)
    , m_rightToLeft(rightToLeft)
{
    showForDirection();
}

void DirectionalPicture::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        showForDirection();
}

void DirectionalPicture::showForDirection()
{
    setPixmap(isRightToLeft() ? m_rightToLeft : m_leftToRight);
}
