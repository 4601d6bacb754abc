#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The pictures built into the program (rendered from SVG when it is built, see data/icons), by
// name: "banner", "social-badge", "quaverly-32"... They are kept as ready pixels, so showing one
// decodes nothing. A null pixmap when there is no such picture.
QPixmap builtInPicture(const QString& name);

// The program's icon in the sizes window managers show.
QIcon programIcon();
