#pragma once

#include <QColor>
#include <QList>
#include <QString>

class QFrame;
class QPushButton;
class QWidget;

// The light grey strip along the bottom of a dialog, under a thin separator line, holding its
// buttons at the right.
QWidget* makeButtonStrip(QWidget* parent, int height, const QColor& colour, const QList<QPushButton*>& buttons);

// A thin sunken separator line across the parent's width.
QFrame* makeSeparatorLine(QWidget* parent, const QString& name = {});

// White dialog background.
void useWhiteBackground(QWidget* dialog);

// Shows the dialog modal to the whole program, centred over the window (when there is one),
// without blocking.
void showModalCentred(QWidget* dialog, const QWidget* over);
