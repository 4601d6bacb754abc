// Reading a playlist, album, mix or channel: the window says so on the progress bar, Stop or
// Escape ends the reading, and the questions the list intake asks are put to the user. Adding
// the rows is mainwindow_joblist.cpp's.

#include "core/joblist/listintake.h"
#include "core/language/textlookup.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/mainwindowstate.h"
#include "ui/widgets/handlerguard.h"
#include "ui/widgets/messagebox.h"

#include <QAction>
#include <QLocale>
#include <QProgressBar>

namespace {

QString count(int number)
{
    return QLocale().toString(number);
}

} // namespace

void MainWindow::connectListReading()
{
    connect(m_lists, &ListIntake::reading, this, &MainWindow::showListReading);
    connect(m_lists, &ListIntake::readingEnded, this, &MainWindow::endListReading);
    connect(m_lists, &ListIntake::questionAsked, this,
        [this](const ListQuestion& question) { guarded([&] { askAboutList(question); })(); });
    auto* escape = new QAction(this);
    escape->setShortcut(QKeySequence::Cancel);
    escape->setShortcutContext(Qt::WindowShortcut);
    addAction(escape);
    connect(escape, &QAction::triggered, this, guarded([this] { m_lists->cancel(); }));
}

void MainWindow::showListReading(ListKind kind, int videosSoFar)
{
    if (!m_state->isListing())
        m_state->startListing();
    const TextLookup& texts = m_services.texts;
    QString text = kind == ListKind::Channel
        ? texts.text(QStringLiteral("sList2"), QStringLiteral("Reading channel..."))
        : texts.text(QStringLiteral("sList1"), QStringLiteral("Reading playlist..."));
    if (videosSoFar >= 0)
        text += u' ' + withPlaceholder(texts.text(QStringLiteral("sList3"), QStringLiteral("%S videos")), count(videosSoFar));
    // A bar that moves to and fro: how long a list is, is known only once it has been read.
    m_progressBar->setRange(0, 0);
    m_progressBar->setFormat(text);
    m_progressBar->setTextVisible(true);
}

void MainWindow::endListReading()
{
    m_state->finishListing();
    m_progressBar->setTextVisible(false);
    m_progressBar->setFormat(QStringLiteral("%p%"));
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
}

void MainWindow::askAboutList(const ListQuestion& question)
{
    const TextLookup& texts = m_services.texts;
    const QString videos = count(question.videos);
    QString text;
    QStringList buttons;
    if (question.kind == ListQuestion::Kind::WholeList) {
        text = texts.text(QStringLiteral("sList4"),
            QStringLiteral("This video is part of a playlist (%S videos). Add the whole playlist?"));
        buttons = { withPlaceholder(texts.text(QStringLiteral("sList5"), QStringLiteral("Add all %S")), videos),
            texts.text(QStringLiteral("sList6"), QStringLiteral("Only this video")) };
    } else {
        text = question.listKind == ListKind::Channel
            ? texts.text(QStringLiteral("sList8"), QStringLiteral("This channel has %S videos. Add them all?"))
            : texts.text(QStringLiteral("sList7"), QStringLiteral("This playlist has %S videos. Add them all?"));
        buttons = { texts.text(QStringLiteral("sList9"), QStringLiteral("Add all")),
            texts.text(QStringLiteral("sList10"), QStringLiteral("Cancel")) };
    }
    // The second button is the cautious one: Escape and the close box choose it.
    askQuestion(QStringLiteral("Quaverly"), withPlaceholder(text, videos), buttons, 1, this,
        [this](int choice) { m_lists->answer(choice == 0); });
}
