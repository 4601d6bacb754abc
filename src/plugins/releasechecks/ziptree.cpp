#include "plugins/releasechecks/ziptree.h"

#include "plugins/releasechecks/ziparchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

namespace {

// The Unix mode bits a zip made on Unix keeps in its external attributes (spelled out, since
// Windows has no <sys/stat.h> names for links).
constexpr quint32 fileTypeMask = 0170000;
constexpr quint32 folderType = 0040000;
constexpr quint32 linkType = 0120000;
constexpr quint32 anyExecute = 0111;

// Symbolic link targets are short; anything longer is not one we would follow.
constexpr qint64 longestLinkTarget = 4096;

// The unpacked builds installed hold some hundreds of files. An archive of a great many tiny
// entries would take long to unpack and flood the folder, however few bytes it holds.
constexpr zip_int64_t mostEntries = 10000;

struct Member {
    zip_uint64_t index = 0;
    QString path; // relative to the folder, '/'-separated
    zip_uint64_t size = 0;
    quint32 mode = 0; // Unix mode bits, 0 when the archive was not made on Unix
    QString linkTarget; // a symbolic link's target, empty for anything else

    bool isFolder() const { return path.endsWith(u'/') || (mode & fileTypeMask) == folderType; }
    bool isLink() const { return (mode & fileTypeMask) == linkType; }
};

// A relative path that only ever steps down: no root, no drive, no backslash, no "..".
bool staysBelow(const QString& path)
{
    if (path.isEmpty() || path.startsWith(u'/') || path.contains(u'\\') || path.contains(u':'))
        return false;
    const QStringList steps = path.split(u'/', Qt::SkipEmptyParts);
    return !steps.isEmpty() && !steps.contains(QStringLiteral(".."));
}

QString readLinkTarget(zip_t* archive, const Member& member)
{
    if (member.size > static_cast<zip_uint64_t>(longestLinkTarget))
        return {};
    const ZipEntry entry(zip_fopen_index(archive, member.index, 0));
    QByteArray target(static_cast<qsizetype>(member.size), Qt::Uninitialized);
    if (!entry || zip_fread(entry.get(), target.data(), member.size) != static_cast<zip_int64_t>(member.size))
        return {};
    return QFile::decodeName(target);
}

// Reads and checks every entry without writing anything.
bool listMembers(zip_t* archive, qint64 maxBytes, QList<Member>& members, QString& error)
{
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count > mostEntries) {
        error = QStringLiteral("the archive holds more than %1 entries").arg(mostEntries);
        return false;
    }
    zip_uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)
            || !(stat.valid & ZIP_STAT_SIZE)) {
            error = QStringLiteral("entry %1 of the archive is damaged").arg(i);
            return false;
        }
        Member member;
        member.index = static_cast<zip_uint64_t>(i);
        member.path = QString::fromUtf8(stat.name);
        member.size = stat.size;
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive, member.index, 0, &system, &attributes) == 0
            && system == ZIP_OPSYS_UNIX)
            member.mode = attributes >> 16;
        if (!staysBelow(member.path)) {
            error = QStringLiteral("\"%1\" in the archive lies outside its folder").arg(member.path);
            return false;
        }
        if (member.isLink()) {
            member.linkTarget = readLinkTarget(archive, member);
            if (!staysBelow(member.linkTarget)) {
                error = QStringLiteral("\"%1\" in the archive is a symbolic link out of its folder").arg(member.path);
                return false;
            }
        }
        total += stat.size;
        if (total > static_cast<zip_uint64_t>(maxBytes)) {
            error = QStringLiteral("the archive unpacks to more than %1 bytes").arg(maxBytes);
            return false;
        }
        members.append(member);
    }
    return true;
}

bool writeFile(zip_t* archive, const Member& member, const QString& destination, QString& error)
{
    error = QStringLiteral("cannot unpack %1").arg(member.path);
    if (!QDir().mkpath(QFileInfo(destination).absolutePath()))
        return false;
    const ZipEntry entry(zip_fopen_index(archive, member.index, 0));
    QFile out(destination);
    // NewOnly: a second entry of the same name does not overwrite the first.
    if (!entry || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    // The stored size was counted against the limit; a stream longer than it is a lie.
    if (copyZipEntry(entry.get(), out, member.size) != EntryCopy::Copied)
        return false;
    if (member.mode & anyExecute)
        out.setPermissions(out.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    error.clear();
    return true;
}

} // namespace

bool unzipTree(const QString& zipPath, const QString& folder, qint64 maxBytes, QString& error)
{
    const ZipArchive archive = openZipArchive(zipPath, error);
    if (!archive)
        return false;
    QList<Member> members;
    if (!listMembers(archive.get(), maxBytes, members, error))
        return false;
    const QDir root(folder);
    if (!root.mkpath(QStringLiteral("."))) {
        error = QStringLiteral("cannot make %1").arg(folder);
        return false;
    }
    // Links last, so that no file is ever written through one.
    for (const Member& member : std::as_const(members)) {
        const QString destination = root.filePath(member.path);
        if (member.isFolder()) {
            if (!root.mkpath(member.path)) {
                error = QStringLiteral("cannot make %1").arg(destination);
                return false;
            }
        } else if (!member.isLink() && !writeFile(archive.get(), member, destination, error)) {
            return false;
        }
    }
    for (const Member& member : std::as_const(members)) {
        if (member.isLink() && !QFile::link(member.linkTarget, root.filePath(member.path))) {
            error = QStringLiteral("cannot unpack %1").arg(member.path);
            return false;
        }
    }
    return true;
}
