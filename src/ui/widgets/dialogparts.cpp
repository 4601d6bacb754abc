/*
 * Small builders for dialog chrome. makeButtonStrip stacks a separator line from makeSeparatorLine
 * over a coloured panel of fixed height, whose buttons sit behind a stretch at the row's trailing
 * end. useWhiteBackground paints a dialog's window colour white. showModalCentred sizes, places
 * and shows a dialog as application-modal, and returns at once.
 */
#include "ui/widgets/dialogparts.h"

#include <QBoxLayout>
#include <QFrame>
#include <QPushButton>

// The buttons are reparented to the panel, so the strip owns them from here on, and each one is at
// least 88 pixels wide. An empty list gives the line over an empty panel.
QWidget* makeButtonStrip(QWidget* parent, int height, const QColor& colour, const QList<QPushButton*>& buttons)
{
    auto* strip = new QWidget(parent);
    auto* outer = new QVBoxLayout(strip);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(makeSeparatorLine(strip));

    auto* panel = new QWidget(strip);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFixedHeight(height);
    // Auto fill is needed for the palette's Window colour to be painted behind the panel.
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, colour);
    panel->setPalette(palette);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(12, 0, 12, 0);
    // The stretch before the buttons pushes them to the trailing end of the row, which is the left
    // in a right-to-left layout.
    row->addStretch(1);
    for (QPushButton* button : buttons) {
        button->setParent(panel);
        button->setMinimumWidth(88);
        row->addWidget(button);
    }
    outer->addWidget(panel);
    return strip;
}

QFrame* makeSeparatorLine(QWidget* parent, const QString& name)
{
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setFixedHeight(2);
    return line;
}

void useWhiteBackground(QWidget* dialog)
{
    dialog->setAutoFillBackground(true);
    QPalette palette = dialog->palette();
    palette.setColor(QPalette::Window, Qt::white);
    dialog->setPalette(palette);
}

void showModalCentred(QWidget* dialog, const QWidget* over)
{
    dialog->adjustSize();
    // This puts the dialog's centre on the centre of the other window's frame. For example, over a
    // frame centred at (500, 400), a 200x100 dialog has its rect centre at (99, 49), so it moves
    // to (401, 351).
    if (over != nullptr)
        dialog->move(over->frameGeometry().center() - dialog->rect().center());
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}
