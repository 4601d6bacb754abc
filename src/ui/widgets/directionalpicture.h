#pragma once

#include <QLabel>
#include <QPixmap>

// A label showing the one of two pictures drawn for its layout direction, and switching when the
// direction changes: a picture whose design has a start and an end (the banner, with the program's
// mark where lines start) follows a right-to-left language without its writing being mirrored.
class DirectionalPicture : public QLabel {
public:
    DirectionalPicture(const QPixmap& leftToRight, const QPixmap& rightToLeft, QWidget* parent);

protected:
    void changeEvent(QEvent* event) override;

private:
    void showForDirection();

    QPixmap m_leftToRight;
    QPixmap m_rightToLeft;
};
