#pragma once

#include "core/network/httprequest.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;

// The update server's answer to "which version do you announce?".
struct UpdateAnswer {
    enum class Outcome {
        // No other version announced: the same version as ours, no "Version=" in the file, or no
        // answer within the time limit.
        NothingNew,
        // Another text announced that is no version number (it has no dot).
        Unrecognised,
        // The server could not be reached (or the transfer broke off).
        Unreachable,
        // The server answered with a status other than 200 (a redirection included), or with a
        // body far longer than any version file.
        BadStatus,
        // version holds the announced version text (at most seven characters).
        NewVersion,
    };
    Outcome outcome = Outcome::NothingNew;
    QString version;
};
Q_DECLARE_METATYPE(UpdateAnswer)

// One question to the update server. Asynchronous: start() sends the request and returns; finished() comes exactly
// once, from the event loop, at the latest when the time limit runs out.
class UpdateCheck final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultTimeLimit { 8000 };

    UpdateCheck(QNetworkAccessManager& network, std::chrono::milliseconds timeLimit, QObject* parent);

    void start();

Q_SIGNALS:
    void finished(const UpdateAnswer& answer);

private:
    void replyFinished();
    void timeLimitReached();
    // An answer longer than any version file ends the query as a bad answer.
    void checkBodySize();

    QNetworkAccessManager& m_network;
    HttpRequestSetup m_setup;
    QNetworkReply* m_reply = nullptr;
    QTimer m_limit;
};
