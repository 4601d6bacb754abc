#include "core/platform/regularfile.h"

#include <QFile>
#include <QFileInfo>

// Windows file paths name files or folders only (pipes and devices live under \\.\), so a check
// of the path and a bounded read are enough.
RegularFileContents readRegularFile(const QString& path, qint64 maxBytes)
{
    using Outcome = RegularFileContents::Outcome;
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    if (!info.isFile())
        return { Outcome::NotRegular, {}, {} };
    if (info.size() > maxBytes)
        return { Outcome::TooLarge, {}, {} };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return { Outcome::Failed, {}, file.errorString() };
    QByteArray contents = file.read(maxBytes + 1);
    if (contents.size() > maxBytes)
        return { Outcome::TooLarge, {}, {} };
    return { Outcome::Read, std::move(contents), {} };
}

RegularFileOpening openRegularFile(QFile& file, QIODevice::OpenMode mode)
{
    using Opening = RegularFileOpening::Outcome;
    const QFileInfo info(file.fileName());
    if (!info.exists() && !mode.testFlag(QIODevice::Append))
        return {};
    if (info.exists() && !info.isFile())
        return { Opening::NotRegular, {} };
    if (!file.open(mode))
        return { Opening::Failed, file.errorString() };
    return { Opening::Opened, {} };
}
