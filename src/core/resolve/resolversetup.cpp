/*
 * Fills a resolver setup with the resolver found now, the tools folder, a yt-dlp folder in the
 * writable cache location, and the given cookies.
 */
#include "core/resolve/resolversetup.h"

#include "core/platform/apppaths.h"
#include "core/tools/toollookup.h"

#include <QStandardPaths>

ResolverSetup installedResolverSetup(const AppPaths& paths, const CookieSource& cookies)
{
    return { findResolver(paths), paths.toolsFolder(),
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/yt-dlp"), cookies };
}
