#pragma once

#include <QStyledItemDelegate>

// Draws the job list's Status cell: behind the status text of a row at work, a progress bar in
// the style's look (bytes while the media downloads, seconds while it converts, a busy bar when
// the total is not known yet); other cells, and a row that is not at work, as usual. The text is
// the cell's own, so what is read out and copied does not change.
class JobProgressDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
