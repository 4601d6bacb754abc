// A fake video service for scripts: serves watch pages, files and fixed answers on 127.0.0.1, as a
// plain server and as an HTTP proxy, prints its port on the first line of its output and serves
// until it is ended.
//
//   fakevideoservice --page abc="My Song" --media http://cdn.example/a.m4a=/tmp/a.m4a
//                    --route http://update.orvenna.com/updates/Quaverly/version.ini=200:"[Version]..."
//                    --connection-rate 262144 --keep-alive
//
// Then run the program with http_proxy=http://127.0.0.1:PORT.

#include "http/fakevideoservice.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>

#include <cstdio>

namespace {

// Adds the routes the options name; false (with the option's text in problem) when one is malformed.
bool addRoutes(FakeVideoService& service, const QCommandLineParser& parser, QString& problem)
{
    // A host that holds each connection to a fixed rate: the media go out in eight pieces a second.
    constexpr int pacesPerSecond = 8;
    const qint64 connectionRate = parser.value(QStringLiteral("connection-rate")).toLongLong();
    if (parser.isSet(QStringLiteral("connection-rate")) && connectionRate < pacesPerSecond)
        return problem = parser.value(QStringLiteral("connection-rate")), false;
    // ID=TITLE (an ID has no '='); URL=FILE (a URL may have one, a file name rarely);
    // URL=STATUS:BODY (the body may hold anything).
    static const QRegularExpression pageForm(QStringLiteral("^([^=]+)=(.*)$"), QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression mediaForm(QStringLiteral("^(.+)=([^=]+)$"));
    static const QRegularExpression routeForm(QStringLiteral("^(.+?)=(\\d{3}):(.*)$"), QRegularExpression::DotMatchesEverythingOption);
    for (const QString& page : parser.values(QStringLiteral("page"))) {
        const QRegularExpressionMatch match = pageForm.match(page);
        if (!match.hasMatch())
            return problem = page, false;
        service.addWatchPage(match.captured(1), match.captured(2).toUtf8());
    }
    for (const QString& media : parser.values(QStringLiteral("media"))) {
        const QRegularExpressionMatch match = mediaForm.match(media);
        if (!match.hasMatch())
            return problem = media, false;
        const FakeRoute file = FakeRoute::file(match.captured(2));
        service.addRoute(QUrl(match.captured(1)),
            connectionRate > 0 ? file.paced(connectionRate / pacesPerSecond, 1000 / pacesPerSecond) : file);
    }
    for (const QString& route : parser.values(QStringLiteral("route"))) {
        const QRegularExpressionMatch match = routeForm.match(route);
        if (!match.hasMatch())
            return problem = route, false;
        service.addRoute(QUrl(match.captured(1)), FakeRoute::status(match.captured(2).toInt(), match.captured(3).toUtf8()));
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Fake video service and HTTP proxy on 127.0.0.1 for tests."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("port"), QStringLiteral("Port to listen on (default: any free port)."), QStringLiteral("N")},
        {QStringLiteral("page"), QStringLiteral("Watch page http://www.youtube.com/watch?v=ID titled TITLE."),
         QStringLiteral("ID=TITLE")},
        {QStringLiteral("media"), QStringLiteral("Serve FILE (with Range) at URL."), QStringLiteral("URL=FILE")},
        {QStringLiteral("route"), QStringLiteral("Answer URL with STATUS and BODY."), QStringLiteral("URL=STATUS:BODY")},
        {QStringLiteral("connection-rate"), QStringLiteral("Send the --media files at most N bytes a second per connection."),
         QStringLiteral("N")},
        {QStringLiteral("keep-alive"), QStringLiteral("Keep connections open across requests (HTTP/1.1 persistent connections).")},
    });
    parser.process(application);

    FakeVideoService service;
    service.setKeepAlive(parser.isSet(QStringLiteral("keep-alive")));
    QString problem;
    if (!addRoutes(service, parser, problem)) {
        std::fprintf(stderr, "fakevideoservice: cannot understand \"%s\"\n", qPrintable(problem));
        return 2;
    }
    if (!service.start(static_cast<quint16>(parser.value(QStringLiteral("port")).toUInt()))) {
        std::fprintf(stderr, "fakevideoservice: cannot listen on 127.0.0.1\n");
        return 1;
    }
    std::printf("%u\n", static_cast<unsigned>(service.port()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}
