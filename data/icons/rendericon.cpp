// Build tool: renders the program's SVG icon as a square PNG of the given size, for the icon
// theme folders of desktops that do not scale SVG icons.
//   rendericon SOURCE.svg SIZE DESTINATION.png

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 4) {
        std::fputs("usage: rendericon SOURCE.svg SIZE DESTINATION.png\n", stderr);
        return 2;
    }
    // No window is shown: the offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    bool sizeOk = false;
    const int size = arguments.at(2).toInt(&sizeOk);
    QSvgRenderer renderer(arguments.at(1));
    if (!renderer.isValid() || !sizeOk || size <= 0 || size > 1024) {
        std::fputs("rendericon: unreadable SVG or bad size\n", stderr);
        return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return image.save(arguments.at(3), "PNG") ? 0 : 1;
}
