/*
 * Reads raw pixel files from the Qt resources into pixmaps, and builds the program icon from five
 * sizes; a missing, short or wrongly sized file gives a null pixmap.
 */
#include "ui/widgets/builtinpicture.h"

#include <QFile>
#include <QImage>

#include <cstdint>
#include <cstring>

QPixmap builtInPicture(const QString& name)
{
    QFile file(QStringLiteral(":/icons/%1.pixels").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Width and height, then premultiplied ARGB32 pixels, in this machine's byte order.
    const QByteArray bytes = file.readAll();
    std::uint32_t size[2] = {};
    // Too short to hold the width and height.
    if (bytes.size() < qsizetype(sizeof size))
        return {};
    std::memcpy(size, bytes.constData(), sizeof size);
    QImage image(static_cast<int>(size[0]), static_cast<int>(size[1]), QImage::Format_ARGB32_Premultiplied);
    // The pixel data must fill the image exactly: a 16 by 16 picture needs 8 header bytes and 1024
    // pixel bytes, 1032 in all.
    if (image.isNull() || bytes.size() - qsizetype(sizeof size) != image.sizeInBytes())
        return {};
    std::memcpy(image.bits(), bytes.constData() + sizeof size, static_cast<size_t>(image.sizeInBytes()));
    return QPixmap::fromImage(std::move(image));
}

QIcon programIcon()
{
    QIcon icon;
    // A size whose file is missing or bad adds a null pixmap to the icon.
    for (const int size : { 16, 24, 32, 48, 64 })
        icon.addPixmap(builtInPicture(QStringLiteral("quaverly-%1").arg(size)));
    return icon;
}
