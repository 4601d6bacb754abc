#include "core/download/mediadownload.h"

#include "core/network/httpgettext.h"
#include "core/network/httprequest.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

#include <optional>

namespace {

// Qt keeps at most this much of the body in memory when the window thread falls behind.
constexpr qint64 replyBufferSize = qint64(1024) * 1024;
// Blocks taken from the reply at a time: a megabyte, so a fast line costs few reads and writes.
constexpr qint64 readBlocksAtOnce = 512;

struct ContentRange {
    qint64 first = 0;
    qint64 last = 0;
    qint64 total = -1; // -1: the server does not know
};

// "bytes 0-1023/4096" or "bytes 0-1023/*".
std::optional<ContentRange> parseContentRange(const QByteArray& value)
{
    static const QRegularExpression form(
        QStringLiteral(R"(^\s*bytes\s+(\d+)-(\d+)/(\d+|\*)\s*$)"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(QString::fromLatin1(value));
    if (!match.hasMatch())
        return std::nullopt;
    // Numbers too large for 64 bits, a range running backwards or past the total are no range.
    bool firstOk = false;
    bool lastOk = false;
    bool totalOk = true;
    ContentRange range;
    range.first = match.captured(1).toLongLong(&firstOk);
    range.last = match.captured(2).toLongLong(&lastOk);
    if (match.captured(3) != u"*")
        range.total = match.captured(3).toLongLong(&totalOk);
    if (!firstOk || !lastOk || !totalOk || range.last < range.first || (range.total >= 0 && range.last >= range.total))
        return std::nullopt;
    return range;
}

} // namespace

MediaDownload::MediaDownload(QNetworkAccessManager& network, QObject* parent)
    : MediaFetcher(parent)
    , m_network(network)
    , m_buffer(readBlocksAtOnce * DownloadProgress::ReadBlockSize, Qt::Uninitialized)
    , m_lowestThroughput([this] { return m_progress.received(); })
{
    connect(&m_lowestThroughput, &MinimumRate::tooSlow, this, [this] {
        fail(QStringLiteral("The server sent less than %1 bytes per second for %2 seconds")
                 .arg(m_lowestThroughput.lowestBytesPerSecond())
                 .arg(m_lowestThroughput.windowSeconds()));
    });
}

MediaDownload::~MediaDownload()
{
    dropReply();
    if (m_running && !m_ending) {
        m_file.close();
        m_file.remove();
    }
}

void MediaDownload::setStallTimeout(int milliseconds)
{
    m_stallTimeout = milliseconds;
}

void MediaDownload::setChunkSize(qint64 bytes)
{
    m_chunkSize = bytes;
}

void MediaDownload::setLowestThroughput(qint64 bytesPerSecond, int windowMilliseconds)
{
    m_lowestThroughput.setLimit(bytesPerSecond, std::chrono::milliseconds(windowMilliseconds));
}

void MediaDownload::start(const QUrl& address, const Headers& headers, const QString& destination)
{
    if (m_running)
        return;
    m_running = true;
    m_ending = false;
    m_address = address;
    m_headers = headers;
    m_progress = DownloadProgress();
    m_useRanges = true;
    m_pieceEnd = -1;
    m_retries = 0;
    m_refusedOnce = false;
    m_file.setFileName(destination);
    m_lowestThroughput.start();
    // The pieces written are large already; a buffer of its own would only copy them once more.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        fail(QStringLiteral("Cannot create %1: %2").arg(destination, m_file.errorString()));
        return;
    }
    requestNext();
}

void MediaDownload::stop()
{
    if (m_running)
        finish(false, {});
}

void MediaDownload::requestNext()
{
    // Without the resolver's agent, the program names itself as its page fetch does.
    HttpRequestSetup setup;
    setup.userAgent = browserUserAgent();
    setup.stallLimit = std::chrono::milliseconds(m_stallTimeout);
    QNetworkRequest request = setup.request(m_address);
    for (const auto& [name, value] : std::as_const(m_headers))
        request.setRawHeader(name, value);
    // The bytes on disk must be the media itself, and the sizes must be the media's.
    request.setRawHeader("Accept-Encoding", "identity");
    if (m_useRanges) {
        const qint64 from = m_progress.received();
        // A resumed piece asks for the rest of the same piece.
        if (m_pieceEnd < from)
            m_pieceEnd = from + m_chunkSize - 1;
        m_requestedBytes = m_pieceEnd - from + 1;
        request.setRawHeader("Range", "bytes=" + QByteArray::number(from) + '-' + QByteArray::number(m_pieceEnd));
    }
    m_answerTaken = false;
    m_replyBytes = 0;
    m_expectedReplyBytes = -1;
    m_reply = m_network.get(request);
    m_reply->setReadBufferSize(replyBufferSize);
    connect(m_reply, &QNetworkReply::readyRead, this, &MediaDownload::readAvailable);
    connect(m_reply, &QNetworkReply::finished, this, &MediaDownload::replyFinished);
}

MediaDownload::Answer MediaDownload::checkAnswer(QString& failure)
{
    const int code = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (code == 0)
        return Answer::Accept; // no answer at all: the reply's error tells why
    if (m_useRanges && code == 206) {
        const auto range = parseContentRange(m_reply->rawHeader("Content-Range"));
        // No more than was asked for: the part's size decides what counts as a complete reply.
        if (!range || range->first != m_progress.received() || range->last - range->first >= m_requestedBytes) {
            failure = QStringLiteral("The server sent another part of the file than the one asked for");
            return Answer::Fail;
        }
        if (range->total >= 0)
            m_progress.setTotalSize(range->total);
        m_expectedReplyBytes = range->last - range->first + 1;
        return Answer::Accept;
    }
    if (m_useRanges && code == 416) // nothing at or after the offset: an empty file, or its end
        return m_progress.received() == 0 ? Answer::RetryWithoutRange : Answer::EndOfData;
    if (code >= 200 && code < 300 && m_progress.received() == 0) {
        // The whole file in one stream.
        m_useRanges = false;
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid()) {
            m_progress.setTotalSize(length.toLongLong());
            m_expectedReplyBytes = length.toLongLong();
        }
        return Answer::Accept;
    }
    if (code >= 200 && code < 300) {
        failure = QStringLiteral("The server stopped sending the file in parts");
        return Answer::Fail;
    }
    if (code == 403 && m_waitOn403 && !m_refusedOnce)
        return Answer::Refused;
    failure = QStringLiteral("HTTP %1 %2")
                  .arg(code)
                  .arg(m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
                  .trimmed();
    return Answer::Fail;
}

// True when the current reply is the one to read; otherwise it has been replaced or the
// transfer has ended.
bool MediaDownload::takeAnswer()
{
    if (m_answerTaken)
        return true;
    m_answerTaken = true;
    QString failure;
    switch (checkAnswer(failure)) {
    case Answer::Accept:
        return true;
    case Answer::RetryWithoutRange:
        dropReply();
        m_useRanges = false;
        requestNext();
        return false;
    case Answer::EndOfData:
        dropReply();
        complete();
        return false;
    case Answer::Refused:
        dropReply();
        m_refusedOnce = true;
        QMetaObject::invokeMethod(this, &MediaDownload::addressRefused, Qt::QueuedConnection);
        return false;
    case Answer::Fail:
        fail(failure);
        return false;
    }
    return false;
}

void MediaDownload::resume(const QUrl& address, const Headers& headers)
{
    if (!m_running || m_ending || m_reply)
        return;
    m_address = address;
    m_headers = headers;
    m_pieceEnd = -1;
    m_retries = 0;
    if (m_progress.received() == 0)
        m_useRanges = true;
    requestNext();
}

void MediaDownload::readAvailable()
{
    if (!m_reply || !takeAnswer())
        return;
    // What has arrived is taken many blocks at a time (one copy and one write each, not dozens)
    // and counted from the totals: the count shown is the one reads of one block each would
    // have left, without the per-block work.
    bool moved = false;
    for (;;) {
        const qint64 count = m_reply->read(m_buffer.data(), m_buffer.size());
        if (count <= 0)
            break;
        if (m_file.write(m_buffer.constData(), count) != count) {
            fail(QStringLiteral("Cannot write %1: %2").arg(m_file.fileName(), m_file.errorString()));
            return;
        }
        m_replyBytes += count;
        moved = true;
        if (const auto received = m_progress.addReads(count))
            Q_EMIT bytesCounted(*received, m_progress.totalSize());
    }
    if (moved)
        Q_EMIT progressChanged(m_progress.position(), m_progress.totalSize());
}

void MediaDownload::replyFinished()
{
    if (!m_reply || !takeAnswer())
        return;
    if (endedByStall(*m_reply)) {
        fail(QStringLiteral("The server sent nothing for %1 seconds").arg(m_stallTimeout / 1000.0));
        return;
    }
    // Errors below 100 are the connection's (not an HTTP status): after an answer began, the
    // rest can be asked for again.
    const bool answered = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 0;
    const QNetworkReply::NetworkError error = m_reply->error();
    if (error != QNetworkReply::NoError) {
        const QString failure = m_reply->errorString();
        readAvailable();
        if (m_ending)
            return;
        if (!(answered && error < 100 && resumeAfterDrop()))
            fail(failure);
        return;
    }
    readAvailable();
    if (m_ending)
        return;
    // A connection that ends early does not always count as an error to Qt.
    if (m_replyBytes < m_expectedReplyBytes) {
        if (!resumeAfterDrop())
            fail(QStringLiteral("The connection ended before the whole file had arrived"));
        return;
    }
    m_pieceEnd = -1;
    m_retries = 0;
    const qint64 total = m_progress.totalSize();
    const bool more = m_useRanges && (total > 0 ? m_progress.received() < total : m_replyBytes == m_requestedBytes);
    if (more && m_replyBytes == 0) {
        fail(QStringLiteral("The server sent an empty part of the file"));
        return;
    }
    dropReply();
    if (more)
        requestNext();
    else
        complete();
}

bool MediaDownload::resumeAfterDrop()
{
    constexpr int maxRetries = 3;
    if (m_retries >= maxRetries)
        return false;
    const int pause = m_retryPause << m_retries;
    ++m_retries;
    dropReply();
    // A plain stream that broke off goes on as pieces from the last byte written; a server that
    // cannot do that answers 200 and the transfer fails then.
    if (!m_useRanges) {
        m_useRanges = true;
        m_pieceEnd = -1;
    }
    QTimer::singleShot(pause, this, [this] {
        if (m_running && !m_ending && !m_reply)
            requestNext();
    });
    return true;
}

void MediaDownload::complete()
{
    // The read that finds the end of the data counts like any other.
    if (const auto received = m_progress.addRead(0))
        Q_EMIT bytesCounted(*received, m_progress.totalSize());
    Q_EMIT progressChanged(m_progress.position(), m_progress.totalSize());
    if (!m_file.flush()) {
        fail(QStringLiteral("Cannot write %1: %2").arg(m_file.fileName(), m_file.errorString()));
        return;
    }
    finish(true, {});
}

void MediaDownload::fail(const QString& failure)
{
    finish(false, failure);
}

void MediaDownload::finish(bool ok, const QString& failure)
{
    if (m_ending)
        return;
    m_ending = true;
    m_lowestThroughput.stop();
    dropReply();
    m_file.close();
    if (!ok)
        m_file.remove();
    QMetaObject::invokeMethod(
        this,
        [this, ok, failure] {
            m_running = false;
            m_ending = false;
            Q_EMIT finished(ok, failure);
        },
        Qt::QueuedConnection);
}

void MediaDownload::dropReply()
{
    if (!m_reply)
        return;
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->deleteLater(); // a reply still running ends with it
}
