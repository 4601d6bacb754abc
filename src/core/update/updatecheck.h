#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;

// One question to the update server: which version does it announce? The answer is one of
//   ""        no other version announced (the same version as ours, no "Version=" in the file,
//             or no answer within the time limit),
//   "error1"  the server could not be reached,
//   "error2"  the server answered with a status other than 200 (a redirection included),
//   a version the announced version text (at most seven characters) when it differs from ours.
// Asynchronous: start() sends the request and returns; finished() comes exactly once, from the
// event loop, at the latest when the time limit runs out.
class UpdateCheck final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultTimeLimit{8000};

    UpdateCheck(QNetworkAccessManager& network, std::chrono::milliseconds timeLimit, QObject* parent);

    void start();

Q_SIGNALS:
    void finished(const QString& result);

private:
    void replyFinished();
    void timeLimitReached();

    QNetworkAccessManager& m_network;
    QNetworkReply* m_reply = nullptr;
    QTimer m_limit;
};
