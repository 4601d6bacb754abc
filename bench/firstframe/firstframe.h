#pragma once

#include <QObject>
#include <QString>

// Tells when a window is first on the screen. Installed on the application before the window is
// shown, it waits for the first expose of the top-level widget named windowName; once that
// frame has been painted it notes the time, lets the program idle for half a second, then prints
// one line "shown NANOSECONDS rss MIB" (the monotonic time of the frame, from
// monotonicNanoseconds(), and the resident memory after idling) and quits the application.
class FirstFrameReporter final : public QObject {
    Q_OBJECT
public:
    explicit FirstFrameReporter(QString windowName, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void framePainted();
    void report();

    QString m_windowName;
    bool m_exposed = false;
    qint64 m_shownAt = 0;
};
