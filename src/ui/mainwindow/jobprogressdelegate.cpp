#include "ui/mainwindow/jobprogressdelegate.h"

#include "core/joblist/joblistmodel.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <QWidget>

#include <algorithm>

namespace {

// The bar counts in thousandths: a 64-bit byte count does not fit the style's int range.
constexpr int barSteps = 1000;

} // namespace

void JobProgressDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto stage = index.data(JobListModel::StageRole).value<RowStage>();
    if (index.column() != JobListModel::StatusColumn || !isAtWork(stage) || option.widget == nullptr) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    QStyle* style = cell.widget->style();
    // The selection's background first, so a selected row still looks selected around the bar.
    cell.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);

    QStyleOptionProgressBar bar;
    bar.initFrom(cell.widget);
    bar.state = cell.state | QStyle::State_Horizontal;
    bar.rect = option.rect.adjusted(1, 1, -1, -1);
    bar.minimum = 0;
    // Minimum and maximum 0: the style's busy bar, for a total not known yet.
    const RowProgress count = stage.progress.value_or(RowProgress {});
    bar.maximum = count.total > 0 ? barSteps : 0;
    bar.progress
        = count.total > 0 ? static_cast<int>(std::clamp<qint64>(count.done * barSteps / count.total, 0, barSteps)) : 0;
    bar.text = index.data(Qt::DisplayRole).toString();
    bar.textVisible = true;
    bar.textAlignment = Qt::AlignCenter;
    bar.fontMetrics = cell.fontMetrics;
    // The bar fills from where the window's lines start, its words run in their own direction:
    // a Latin "43% [ 4.01 MB / 9.16 MB ]" would otherwise be reordered inside a mirrored bar.
    painter->save();
    painter->setLayoutDirection(bar.text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    style->drawControl(QStyle::CE_ProgressBar, &bar, painter, cell.widget);
    painter->restore();
}
