/*
 * Reports when a named top-level window first reaches the screen: the filter spots that window's
 * first expose, then a queued call notes the time and a settle timer prints the time and resident
 * memory and quits.
 */
#include "firstframe.h"

#include "processfigures.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>

namespace {
constexpr int settleMs = 500;
} // namespace

FirstFrameReporter::FirstFrameReporter(QString windowName, QObject* parent)
    : QObject(parent)
    , m_windowName(std::move(windowName))
{
}

bool FirstFrameReporter::eventFilter(QObject* watched, QEvent* event)
{
    // m_exposed makes only the first matching expose count, so later exposes of the same window
    // start no second report.
    if (!m_exposed && event->type() == QEvent::Expose) {
        const auto* window = qobject_cast<QWindow*>(watched);
        const QWidgetList widgets = QApplication::topLevelWidgets();
        // An expose only counts when its QWindow is the handle of a top-level widget with the
        // wanted object name, so exposes of any other window are passed over.
        const bool ours = window && window->isExposed() && std::any_of(widgets.cbegin(), widgets.cend(), [&](const QWidget* widget) {
            return widget->windowHandle() == window && widget->objectName() == m_windowName;
        });
        if (ours) {
            m_exposed = true;
            // The expose is painted and flushed before queued calls run.
            QMetaObject::invokeMethod(this, &FirstFrameReporter::framePainted, Qt::QueuedConnection);
        }
    }
    // The event is always passed on; the filter only watches.
    return QObject::eventFilter(watched, event);
}

void FirstFrameReporter::framePainted()
{
    m_shownAt = monotonicNanoseconds();
    QTimer::singleShot(settleMs, this, &FirstFrameReporter::report);
}

void FirstFrameReporter::report()
{
    std::printf("shown %lld rss %.1f\n", static_cast<long long>(m_shownAt), processMemoryMiB("VmRSS"));
    std::fflush(stdout);
    QCoreApplication::quit();
}
