#include "core/platform/filehelpers.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

bool forceDeleteFile(const QString& path)
{
    QFile file(path);
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return true;
    file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
    file.remove();
    return !QFileInfo::exists(path) && !QFileInfo(path).isSymLink();
}

QByteArray readFileToBytes(const QString& path)
{
    if (!QFileInfo::exists(path))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot open file " + path.toStdString() + ": " + file.errorString().toStdString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error("Cannot read file " + path.toStdString() + ": " + file.errorString().toStdString());
    return bytes;
}

qint64 fileSize64(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return -1;
    return info.isDir() ? 0 : info.size();
}
