/*
 * Decides how to run the resolver and builds its command line. planResolver asks the resolver for
 * its version and, for today's yt-dlp, chains into findJsRuntime. findJsRuntime probes the
 * candidate runtimes one at a time until one qualifies. resolverPlanArguments then turns the
 * finished plan, the cache folder, the cookies and the page addresses into arguments. All waiting
 * goes through callbacks tied to a context object, so nothing here blocks.
 */
#include "core/tools/resolverplan.h"

#include "core/tools/resolvercookies.h"
#include "core/tools/versionprobe.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

bool isYoutubeDl(const QString& resolverPath)
{
    // Only the base name is compared, ignoring case and everything from the first dot on.
    // "/opt/YouTube-DL.exe" counts; "yt-dlp" and "youtube-dl2" do not.
    return QFileInfo(resolverPath).baseName().compare(u"youtube-dl", Qt::CaseInsensitive) == 0;
}

namespace {

// What a music player shows of the video (see trackinfo.h), asked for with the address.
const QString musicFields = QStringLiteral(
    "track,artist,artists,creator,album,track_number,release_year,release_date,upload_date,channel,uploader,thumbnail,thumbnails");

struct RuntimeCandidate {
    JsRuntimeKind kind;
    QString path;
};

// List order is preference: the tools folder's deno first, then deno, node and qjs found on the
// path. An executable that is not found adds no entry. The same deno can appear twice when the
// tools folder is also on the path.
QList<RuntimeCandidate> runtimeCandidates(const QString& toolsFolder)
{
    QList<RuntimeCandidate> candidates;
    const auto add = [&candidates](JsRuntimeKind kind, const QString& path) {
        if (!path.isEmpty())
            candidates.append({ kind, path });
    };
    add(JsRuntimeKind::Deno, QStandardPaths::findExecutable(QStringLiteral("deno"), { toolsFolder }));
    add(JsRuntimeKind::Deno, QStandardPaths::findExecutable(QStringLiteral("deno")));
    add(JsRuntimeKind::Node, QStandardPaths::findExecutable(QStringLiteral("node")));
    add(JsRuntimeKind::QuickJs, QStandardPaths::findExecutable(QStringLiteral("qjs")));
    return candidates;
}

// The remaining list is shared between successive callbacks, and each step removes one candidate.
// The next probe starts only from the previous probe's callback, so at most one probe runs at a
// time.
void tryRuntime(std::shared_ptr<QList<RuntimeCandidate>> left, QPointer<QObject> context,
    std::function<void(const JsRuntime&)> done)
{
    // Once context is destroyed the search stops and done is never called.
    if (!context)
        return;
    if (left->isEmpty()) {
        // An exhausted list reports a default JsRuntime, whose empty path means none qualifies.
        done({});
        return;
    }
    const RuntimeCandidate candidate = left->takeFirst();
    // QuickJS has no --version; its help text names the version.
    const QStringList arguments = candidate.kind == JsRuntimeKind::QuickJs
        ? QStringList { QStringLiteral("-h") }
        : QStringList { QStringLiteral("--version") };
    probeToolVersion(
        candidate.path, context,
        [left, context, done, candidate](const QString& output) {
            // A qualifying runtime ends the search with its absolute path; otherwise the next
            // candidate is tried.
            if (jsRuntimeQualifies(candidate.kind, output))
                done({ candidate.kind, QFileInfo(candidate.path).absoluteFilePath() });
            else
                tryRuntime(left, context, done);
        },
        arguments);
}

} // namespace

void findJsRuntime(const QString& toolsFolder, QObject* context, std::function<void(const JsRuntime&)> done)
{
    tryRuntime(std::make_shared<QList<RuntimeCandidate>>(runtimeCandidates(toolsFolder)), context, std::move(done));
}

void planResolver(const QString& resolverPath, const QString& toolsFolder, QObject* context,
    std::function<void(const ResolverPlan&)> done)
{
    // youtube-dl and a missing file get a plan with no release date and no runtime. The zero-delay
    // timer keeps done from running before planResolver returns, and it skips the call once
    // context is gone.
    if (isYoutubeDl(resolverPath) || !QFileInfo::exists(resolverPath)) {
        QTimer::singleShot(0, context, [done, resolverPath] { done({ resolverPath, {}, {} }); });
        return;
    }
    // The guard passes context on to the runtime search, which can then tell whether context was
    // destroyed while the version was being asked.
    QPointer<QObject> guard(context);
    probeToolVersion(resolverPath, context, [guard, done, resolverPath, toolsFolder](const QString& output) {
        ResolverPlan plan { resolverPath, resolverReleaseDate(output), {} };
        // An older or unrecognised yt-dlp gets its plan at once, with no runtime.
        if (!plan.isModern()) {
            done(plan);
            return;
        }
        findJsRuntime(toolsFolder, guard, [done, plan](const JsRuntime& runtime) mutable {
            plan.runtime = runtime;
            done(plan);
        });
    });
}

QStringList resolverPlanArguments(const ResolverPlan& plan, const QString& cacheFolder, const CookieSource& cookies,
    const QStringList& pageAddresses)
{
    QStringList arguments;
    if (isYoutubeDl(plan.resolverPath)) {
        arguments << QStringLiteral("-g") << QStringLiteral("-f") << QStringLiteral("bestaudio/best");
    } else if (!plan.isModern()) {
        // The --print template makes yt-dlp write one JSON object per page holding those fields.
        // --ignore-errors keeps a failing page from ending the run for the pages after it.
        arguments << QStringLiteral("-f") << QStringLiteral("ba/b") << QStringLiteral("--print")
                  << QStringLiteral("%(.{url,http_headers,original_url,") + musicFields + QStringLiteral("})j")
                  << QStringLiteral("--ignore-errors");
    } else {
        arguments << QStringLiteral("--ignore-config") << QStringLiteral("--no-update");
        if (!cacheFolder.isEmpty())
            arguments << QStringLiteral("--cache-dir") << cacheFolder;
        arguments << QStringLiteral("--encoding") << QStringLiteral("utf-8");
        // --no-js-runtimes comes first and clears the runtimes yt-dlp would choose itself, so only
        // the found one is used. With no runtime found, neither option is passed.
        if (!plan.runtime.path.isEmpty()) {
            arguments << QStringLiteral("--no-js-runtimes") << QStringLiteral("--js-runtimes")
                      << jsRuntimeOptionName(plan.runtime.kind) + u':' + plan.runtime.path;
        }
        arguments << QStringLiteral("-f")
                  << QStringLiteral("ba[protocol^=http][protocol!*=dash]/b[protocol^=http][protocol!*=dash]")
                  << QStringLiteral("--print")
                  << QStringLiteral("%(.{url,http_headers,available_at,original_url,") + musicFields + QStringLiteral("})j")
                  << QStringLiteral("--ignore-errors");
    }
    // Cookie options follow every resolver's format options; for youtube-dl only a file choice
    // yields any.
    arguments << cookieArguments(cookies, isYoutubeDl(plan.resolverPath));
    // "--" ends the options, so a page address that starts with "-" is still read as an address.
    arguments << QStringLiteral("--no-playlist") << QStringLiteral("--") << pageAddresses;
    return arguments;
}

int pagesPerResolverRun(const QString& resolverPath)
{
    // One page per youtube-dl run, eight per yt-dlp run, matching what resolverPlanArguments
    // prints for each.
    return isYoutubeDl(resolverPath) ? 1 : 8;
}
