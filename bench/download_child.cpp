// The program's download of one file, made as a batch run makes it (its byte counts go to a
// job row), in a process that links nothing else, so that its CPU time and peak memory are the
// download's alone. Prints its peak resident memory in MiB (VmHWM) on the last line.
//
//   download_child URL FILE

#include "processfigures.h"

#include "core/download/mediadownload.h"
#include "core/joblist/joblistmodel.h"
#include "core/language/textlookup.h"
#include "core/platform/heapreuse.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QUrl>

#include <cstdio>

int main(int argc, char* argv[])
{
    keepFreedMemoryForReuse(); // as the program's main does
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: download_child URL FILE\n");
        return 2;
    }
    const QUrl address(arguments.at(1));
    QNetworkAccessManager network;
    const TextLookup texts;
    JobListModel jobs(texts);
    jobs.appendJob(address.toString(), QStringLiteral("Big"));
    jobs.setStage(0, RowStage::downloading());
    MediaDownload download(network);
    QObject::connect(&download, &MediaDownload::bytesCounted, &jobs, [&jobs](qint64 received, qint64 totalSize) {
        jobs.setStage(0, RowStage::downloading(RowProgress { received, totalSize }));
    });
    QObject::connect(&download, &MediaDownload::finished, &download, [](bool ok, const QString& failure) {
        if (!ok)
            std::fprintf(stderr, "download failed: %s\n", qPrintable(failure));
        QCoreApplication::exit(ok ? 0 : 1);
    });
    download.start(address, {}, arguments.at(2));
    const int exitCode = QCoreApplication::exec();
    std::printf("%.1f\n", processMemoryMiB("VmHWM"));
    return exitCode;
}
