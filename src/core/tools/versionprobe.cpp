#include "core/tools/versionprobe.h"

#include "core/platform/childprocess.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QTimer>

namespace {

QString memoryKey(const QString& path, const QStringList& arguments)
{
    const QFileInfo file(path);
    if (!file.exists())
        return {};
    return file.absoluteFilePath() + u'\n' + QString::number(file.lastModified().toMSecsSinceEpoch()) + u'\n'
        + QString::number(file.size()) + u'\n' + arguments.join(u'\n');
}

QMutex& memoryLock()
{
    static QMutex lock;
    return lock;
}

QHash<QString, QString>& memory()
{
    static QHash<QString, QString> answers;
    return answers;
}

} // namespace

std::optional<QString> rememberedToolVersion(const QString& path, const QStringList& arguments)
{
    const QString key = memoryKey(path, arguments);
    if (key.isEmpty())
        return std::nullopt;
    const QMutexLocker locker(&memoryLock());
    const auto found = memory().constFind(key);
    if (found == memory().constEnd())
        return std::nullopt;
    return *found;
}

void rememberToolVersion(const QString& path, const QString& output, const QStringList& arguments)
{
    const QString key = memoryKey(path, arguments);
    if (key.isEmpty())
        return;
    const QMutexLocker locker(&memoryLock());
    memory().insert(key, output);
}

void probeToolVersion(const QString& path, QObject* context, std::function<void(const QString& output)> done,
    const QStringList& arguments, std::chrono::milliseconds timeLimit)
{
    if (const std::optional<QString> known = rememberedToolVersion(path, arguments)) {
        // Never from inside the call: the caller hears of the answer after it has returned.
        QTimer::singleShot(0, context, [done, output = *known] { done(output); });
        return;
    }
    auto* process = new ChildProcess(context);
    auto* timer = new QTimer(process);
    timer->setSingleShot(true);
    auto answered = std::make_shared<bool>(false);
    // The process is the context's child: when the context goes, the process ends while the
    // context is half destroyed, and that end must not reach done.
    const QPointer<QObject> guard(context);
    const auto answer = [process, done, answered, path, arguments, guard](const QString& output, bool remember) {
        if (*answered)
            return;
        *answered = true;
        if (remember)
            rememberToolVersion(path, output, arguments);
        process->deleteLater();
        if (guard)
            done(output);
    };
    QObject::connect(timer, &QTimer::timeout, process, [process, answer] {
        process->killGroup();
        answer({}, false);
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [answer](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            answer({}, true);
    });
    QObject::connect(
        process, &QProcess::finished, process, [process, answer](int exitCode, QProcess::ExitStatus status) {
            // Some tools (QuickJS) end their help text with a failure code.
            Q_UNUSED(exitCode);
            const bool ok = status == QProcess::NormalExit;
            const QString output
                = QString::fromLocal8Bit(process->readAllStandardOutput() + process->readAllStandardError());
            // A tool ended from outside (its owner went away) said nothing worth remembering.
            answer(ok ? output.trimmed() : QString(), ok);
        });
    timer->start(timeLimit);
    process->start(path, arguments);
}
