#pragma once

#include <QLabel>

// A line of plain text that looks and acts like a web link: coloured, bold, a pointing hand,
// clicked() on a left click. Plain text, not a rich-text anchor, because a rich-text label
// builds a whole text document, which costs the main window a noticeable part of its start.
class LinkLabel final : public QLabel {
    Q_OBJECT
public:
    LinkLabel(const QString& text, const QColor& colour, QWidget* parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
