/*
 * The constructor sets the look: plain text, a pointing-hand cursor, a bold font and the given
 * colour as window text. clicked() is emitted on a left-button release only while the pointer is
 * still inside the label, so a press dragged off the label is not a click.
 */
#include "ui/widgets/linklabel.h"

#include <QMouseEvent>

LinkLabel::LinkLabel(const QString& text, const QColor& colour, QWidget* parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, colour);
    setPalette(palette);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}
