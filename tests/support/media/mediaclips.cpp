/*
 * Makes and inspects media by running ffmpeg and ffprobe as child processes through runMediaTool,
 * which blocks until the tool ends or a minute passes. The make functions only report success; the
 * probe functions parse ffprobe's JSON output and return the first stream of interest, or the
 * merged tags, as a JSON object that is empty on failure.
 */
#include "media/mediaclips.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

QByteArray runMediaTool(
    const QString& program, const QStringList& arguments, bool* succeeded, QProcess::ProcessChannel channel)
{
    QProcess tool;
    // Standard input is the null device, so a tool that reads input gets end of file rather than
    // waiting.
    tool.setStandardInputFile(QProcess::nullDevice());
    tool.start(program, arguments);
    // 60000 ms is the one-minute limit; a run that times out counts as failed.
    const bool ended = tool.waitForFinished(60000);
    *succeeded = ended && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    // A tool still running after the limit is killed; whatever it printed so far is still
    // returned.
    if (!ended)
        tool.kill();
    // Only the chosen channel is read; output on the other one is dropped.
    return channel == QProcess::StandardOutput ? tool.readAllStandardOutput() : tool.readAllStandardError();
}

bool makePicture(const QString& path, int width, int height)
{
    bool succeeded = false;
    // -frames:v 1 keeps a single frame of the test source, and -y overwrites path if it exists.
    runMediaTool(QStringLiteral("ffmpeg"),
        { QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
            QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=%1x%2").arg(width).arg(height),
            QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-y"), path },
        &succeeded);
    return succeeded;
}

QJsonObject probePictureStream(const QString& path)
{
    bool succeeded = false;
    const QByteArray output = runMediaTool(QStringLiteral("ffprobe"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("v:0"),
            QStringLiteral("-show_streams"), QStringLiteral("-of"), QStringLiteral("json"), path },
        &succeeded);
    const QJsonArray streams = QJsonDocument::fromJson(output).object().value(u"streams").toArray();
    // Here the output is parsed before success is checked; as in probeAudioStream, failure or a
    // missing stream gives an empty object.
    return !succeeded || streams.isEmpty() ? QJsonObject() : streams.first().toObject();
}

bool makeToneClip(const QString& path, int seconds, const QStringList& encoderOptions)
{
    // The encoder options sit between the input settings and the output path, after -ac 2, so an
    // option such as -ac 1 in them comes later on the command line.
    const QStringList arguments = QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                                              QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                              QStringLiteral("sine=frequency=440:duration=%1").arg(seconds),
                                              QStringLiteral("-ac"), QStringLiteral("2")}
        + encoderOptions + QStringList{QStringLiteral("-y"), path};
    bool succeeded = false;
    runMediaTool(QStringLiteral("ffmpeg"), arguments, &succeeded);
    return succeeded;
}

QJsonObject probeAudioStream(const QString& path)
{
    bool succeeded = false;
    const QByteArray output = runMediaTool(QStringLiteral("ffprobe"),
                                      {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("a:0"),
                                       QStringLiteral("-show_streams"), QStringLiteral("-of"), QStringLiteral("json"), path},
                                      &succeeded);
    if (!succeeded)
        return {};
    const QJsonArray streams = QJsonDocument::fromJson(output).object().value(u"streams").toArray();
    return streams.isEmpty() ? QJsonObject() : streams.first().toObject();
}

QJsonObject probeTags(const QString& path)
{
    bool succeeded = false;
    const QByteArray output = runMediaTool(QStringLiteral("ffprobe"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("a:0"),
            QStringLiteral("-show_entries"), QStringLiteral("format_tags:stream_tags"), QStringLiteral("-of"),
            QStringLiteral("json"), path },
        &succeeded);
    if (!succeeded)
        return {};
    const QJsonObject probed = QJsonDocument::fromJson(output).object();
    QJsonObject tags;
    const QJsonArray streams = probed.value(u"streams").toArray();
    // Stream tags are merged first, then container tags; insert replaces an existing key, so on a
    // clash the container's value wins, and lower-casing merges TITLE with title.
    const QJsonObject sources[]
        = { streams.isEmpty() ? QJsonObject() : streams.first().toObject(), probed.value(u"format").toObject() };
    for (const QJsonObject& source : sources) {
        const QJsonObject found = source.value(u"tags").toObject();
        for (auto tag = found.begin(); tag != found.end(); ++tag)
            tags.insert(tag.key().toLower(), tag.value());
    }
    return tags;
}
