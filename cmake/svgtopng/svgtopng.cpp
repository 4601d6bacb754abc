// Build tool: renders an SVG picture to a PNG of the given size, with Qt's own SVG renderer and
// the build machine's fonts, so the program shows ready pictures instead of parsing and drawing
// SVG (text included) at every start. Usage: svgtopng INPUT.svg OUTPUT.png WIDTH HEIGHT

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() != 5) {
        std::fputs("usage: svgtopng INPUT.svg OUTPUT.png WIDTH HEIGHT\n", stderr);
        return 2;
    }
    QSvgRenderer renderer(arguments.at(1));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "svgtopng: cannot read %s\n", qPrintable(arguments.at(1)));
        return 1;
    }
    QImage image(arguments.at(3).toInt(), arguments.at(4).toInt(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return image.save(arguments.at(2), "PNG") ? 0 : 1;
}
