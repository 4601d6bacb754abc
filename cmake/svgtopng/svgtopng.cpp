// Build tool: renders an SVG picture at the given size, with Qt's own SVG renderer and the build
// machine's fonts, so the program shows ready pictures instead of parsing and drawing SVG (text
// included) at every start. Usage: svgtopng INPUT.svg OUTPUT WIDTH HEIGHT
// OUTPUT ending in .png is a PNG (the icons installed for the desktop); ending in .pixels it is
// the picture as the program keeps it in its resources: width and height as two 32-bit numbers,
// then the premultiplied ARGB32 pixels, all in the build machine's byte order. Those are shown
// without decoding anything: inflating and filtering the PNGs took a tenth of the start-up.

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdint>
#include <cstdio>

namespace {

bool writePixels(const QImage& image, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const std::uint32_t size[2] = { static_cast<std::uint32_t>(image.width()), static_cast<std::uint32_t>(image.height()) };
    const qint64 pixelBytes = image.sizeInBytes();
    return file.write(reinterpret_cast<const char*>(size), sizeof size) == qint64(sizeof size)
        && file.write(reinterpret_cast<const char*>(image.constBits()), pixelBytes) == pixelBytes;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() != 5) {
        std::fputs("usage: svgtopng INPUT.svg OUTPUT.png|OUTPUT.pixels WIDTH HEIGHT\n", stderr);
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
    const QString& output = arguments.at(2);
    const bool written
        = output.endsWith(QStringLiteral(".pixels")) ? writePixels(image, output) : image.save(output, "PNG");
    return written ? 0 : 1;
}
