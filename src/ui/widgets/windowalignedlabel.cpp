/*
 * alignToStart sets the label's horizontal alignment to absolute left or right from
 * isRightToLeft() and keeps its vertical alignment bits. alignWithWindowDirection applies it once,
 * then installs a DirectionFollower. The follower is a child of the label, so it is deleted with
 * it; it reapplies the alignment on each layout-direction change and lets every event through.
 */
#include "ui/widgets/windowalignedlabel.h"

#include <QEvent>
#include <QLabel>

namespace {

void alignToStart(QLabel* label)
{
    const Qt::Alignment vertical = label->alignment() & Qt::AlignVertical_Mask;
    // AlignAbsolute makes AlignLeft and AlignRight mean the physical sides, so a right-to-left
    // label is not flipped a second time.
    label->setAlignment(Qt::AlignAbsolute | (label->isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | vertical);
}

class DirectionFollower : public QObject {
public:
    explicit DirectionFollower(QLabel* label)
        : QObject(label)
        , m_label(label)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_label && event->type() == QEvent::LayoutDirectionChange)
            alignToStart(m_label);
        return false;
    }

private:
    QLabel* m_label;
};

} // namespace

void alignWithWindowDirection(QLabel* label)
{
    alignToStart(label);
    label->installEventFilter(new DirectionFollower(label));
}
