#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

// The system asks the program to end: SIGTERM (a kill, the session manager), SIGINT (Ctrl+C in
// a terminal) or SIGHUP (the terminal or the session went away); on Windows a console close or
// Ctrl+C. The request arrives as requested() on the event loop, where the program can end the
// way its close box does (a run stops its tools and removes what it made), instead of dying on
// the spot with its tools still writing. One object per program.
class TerminationRequests final : public QObject {
    Q_OBJECT
public:
    explicit TerminationRequests(QObject* parent = nullptr);
    ~TerminationRequests() override;

Q_SIGNALS:
    void requested();

private:
    void takeRequest();
    std::unique_ptr<QSocketNotifier> m_notifier;
};
