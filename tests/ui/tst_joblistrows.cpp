// The job list's rows as the user works with them: the progress bar in the Status cell, the menu
// on the rows, Retry in place and a completed row's file opened by a double click or Enter. The
// runs use the stand-in row tools, so a row fails, hangs or finishes when the test says.

#include "core/joblist/joblistmodel.h"
#include "core/joblist/rowstagetext.h"
#include "core/language/textlookup.h"
#include "environment/eventwait.h"
#include "run/standinrowtools.h"
#include "window/windowundertest.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QDesktopServices>
#include <QLineEdit>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionProgressBar>
#include <QTest>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

using Kind = RowStage::Kind;
using Step = StandInRowTools::Step;
using Outcome = StandInRowTools::Outcome;

// Builds the page address a row is keyed by. setOutcome and the comparisons call it with the same
// id as addRow, so an outcome set for "fails" reaches the row added as "fails".
QString page(const QString& id)
{
    return u"http://www.youtube.com/watch?v="_s + id;
}

// Notes the progress bars a view's items are drawn with, and draws nothing else differently.
class BarRecorder final : public QProxyStyle {
public:
    // One drawn bar, with the option's values copied at the moment of drawing.
    struct Bar {
        int progress;
        int maximum;
        QString text;
    };
    // Bars in the order they were drawn. The checks read the last one.
    QList<Bar> bars;

    // Records only CE_ProgressBar, then passes every element on to the base style, so the picture
    // is unchanged. The const_cast lets this const override add to the list.
    void drawControl(
        ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override
    {
        if (element == CE_ProgressBar) {
            const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option);
            const_cast<BarRecorder*>(this)->bars.append({ bar->progress, bar->maximum, bar->text });
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

// Catches the addresses the program hands to the desktop, instead of starting a program.
class OpenedUrls final : public QObject {
    Q_OBJECT
public:
    // Makes this object the handler for file, http and https, so QDesktopServices::openUrl calls
    // the slot named "open" with the address. The slot must keep that name and take a QUrl.
    OpenedUrls()
    {
        for (const QString& scheme : schemes)
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    // Removes the handlers again, so the next test starts with the default behaviour.
    ~OpenedUrls() override
    {
        for (const QString& scheme : schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }

private:
    // Local files cover Open file and Show in folder. http and https cover the row pages.
    const QStringList schemes { u"file"_s, u"http"_s, u"https"_s };
};

} // namespace

// init and cleanup give each test function its own window and tools, so no rows or outcomes carry
// over from one test to the next.
class TestJobListRows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void statusCellDrawsABarWhileAtWork_data();
    void statusCellDrawsABarWhileAtWork();
    void menuEntriesFollowTheRows_data();
    void menuEntriesFollowTheRows();
    void retryOutsideARun();
    void retryDuringARun();
    void doubleClickAndEnterOpenTheFile();
    void menuOpensCopiesAndRemoves();
    void selectedRowShowsItsText();

private:
    void addRow(const QString& id);
    QTreeView* view() const { return control<QTreeView>(m_form, u"Lv"_s); }
    void selectRow(int row);
    // The menu as Shift+F10 opens it over the selected rows.
    QMenu* openMenu();
    QAction* entry(const QString& name) const;
    void runToTheEnd();

    // cleanup resets this before m_tools, so the batch run given the tools in init goes away
    // first.
    std::unique_ptr<WindowUnderTest> m_window;
    std::unique_ptr<StandInRowTools> m_tools;
    // Points into m_window and is not valid after cleanup.
    MainWindow* m_form = nullptr;
};

// The tools are made before the window so they can be handed to the batch run before any run
// starts.
void TestJobListRows::init()
{
    m_tools = std::make_unique<StandInRowTools>();
    m_window = std::make_unique<WindowUnderTest>();
    m_form = &m_window->form;
    m_window->batchRun.setRowTools(*m_tools);
    // Two conversions at once let a row that hangs and a row that fails be at work together, as
    // retryDuringARun needs.
    m_window->env.userSettings().setConversionsAtOnce(2);
    // Key and mouse events sent before the window is exposed may not reach it.
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
}

void TestJobListRows::cleanup()
{
    // A row still hanging would keep the run active, and the wait below would then fail the test
    // after eventWaitMs.
    m_tools->releaseHanging();
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->batchRun.isActive(), eventWaitMs);
    m_window.reset();
    m_tools.reset();
}

void TestJobListRows::addRow(const QString& id)
{
    m_window->jobs.appendJob(page(id), u"Title "_s + id);
}

// Makes the row current in column 0 and gives the view focus, so the menu key and Return act on
// that row.
void TestJobListRows::selectRow(int row)
{
    view()->setCurrentIndex(m_window->jobs.index(row, 0));
    view()->setFocus();
}

// Returns null when the menu is missing or not shown, so callers fail on QVERIFY instead of
// dereferencing a null pointer.
QMenu* TestJobListRows::openMenu()
{
    QTest::keyClick(view(), Qt::Key_F10, Qt::ShiftModifier);
    auto* menu = m_form->findChild<QMenu*>(u"JobRowMenu"_s);
    return menu != nullptr && menu->isVisible() ? menu : nullptr;
}

// Looks the menu up again on each call. Its actions stay its children after it closes, so entries
// can be read after menu->close().
QAction* TestJobListRows::entry(const QString& name) const
{
    return m_form->findChild<QMenu*>(u"JobRowMenu"_s)->findChild<QAction*>(name);
}

void TestJobListRows::runToTheEnd()
{
    // A whole run writes files, so it gets a longer limit than eventWaitMs.
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->batchRun.isActive(), 10000);
}

// Bars run from 0 to 1000. For example, 3 GiB of 12 GiB is 0.25, giving 250 of 1000 and "25%"; 150
// of 200 gives 750. Sizes above the int range check that the share is taken without overflow. A
// total of 0 gives a bar with progress and maximum both 0 and no description.
void TestJobListRows::statusCellDrawsABarWhileAtWork_data()
{
    QTest::addColumn<RowStage>("stage");
    QTest::addColumn<int>("progress"); // -1: no bar
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QString>("description");

    QTest::newRow("downloading") << RowStage::downloading(RowProgress { 3LL * 1024 * 1024 * 1024, 12LL * 1024 * 1024 * 1024 })
                                 << 250 << 1000 << u"25%"_s;
    QTest::newRow("downloading, size unknown") << RowStage::downloading(RowProgress { 5000, 0 }) << 0 << 0 << QString();
    QTest::newRow("downloading, nothing counted yet") << RowStage::downloading() << 0 << 0 << QString();
    QTest::newRow("converting") << RowStage::converting(RowProgress { 150, 200 }) << 750 << 1000 << u"75%"_s;
    QTest::newRow("completed") << RowStage::completed(u"/music/a.mp3"_s) << -1 << 0 << QString();
    QTest::newRow("failed") << RowStage::failed(RowStage::Failure::CannotDownload) << -1 << 0 << QString();
    QTest::newRow("resolving") << RowStage::resolving() << -1 << 0 << QString();
    QTest::newRow("ready") << RowStage::ready() << -1 << 0 << QString();
}

// Paints row 0's Status cell through the column's delegate into a 200×20 image. The surface widget
// carries the recording style, so the bars are noted without painting the view.
void TestJobListRows::statusCellDrawsABarWhileAtWork()
{
    QFETCH(RowStage, stage);
    QFETCH(int, progress);
    QFETCH(int, maximum);
    QFETCH(QString, description);

    addRow(u"a"_s);
    m_window->jobs.setStage(0, stage);
    // The stage's words are expected both as the cell's DisplayRole text and as the text on the
    // bar.
    const QString words = rowStageText(stage, TextLookup());
    // The delegate draws with the style of the widget it paints on.
    BarRecorder style;
    QWidget surface;
    surface.setStyle(&style);
    QStyleOptionViewItem option;
    // The option takes its widget from the surface, which is how the delegate reaches BarRecorder.
    option.initFrom(&surface);
    option.widget = &surface;
    option.rect = QRect(0, 0, 200, 20);
    QImage image(200, 20, QImage::Format_ARGB32);
    QPainter painter(&image);
    view()->itemDelegateForColumn(JobListModel::StatusColumn)
        ->paint(&painter, option, m_window->jobs.index(0, JobListModel::StatusColumn));
    painter.end();

    // Stages that are not at work draw no bar. Otherwise the last bar must carry the expected
    // values.
    if (progress < 0) {
        QVERIFY(style.bars.isEmpty());
    } else {
        QVERIFY(!style.bars.isEmpty());
        QCOMPARE(style.bars.last().progress, progress);
        QCOMPARE(style.bars.last().maximum, maximum);
        // The status text stays the cell's text, drawn on the bar.
        QCOMPARE(style.bars.last().text, words);
    }
    const QModelIndex status = m_window->jobs.index(0, JobListModel::StatusColumn);
    QCOMPARE(status.data(Qt::DisplayRole).toString(), words);
    // Only the cases with a known share expect a percentage here; all others expect an empty
    // description.
    QCOMPARE(status.data(Qt::AccessibleDescriptionRole).toString(), description);
}

// Each list of flags follows the order of names in menuEntriesFollowTheRows. The expected values
// show that a mixed selection turns on an entry any of its rows allows, that Remove is off during
// a run, and that a converted-before row with a path still gets no file entries.
void TestJobListRows::menuEntriesFollowTheRows_data()
{
    QTest::addColumn<QList<RowStage>>("stages"); // the selected rows
    QTest::addColumn<bool>("duringRun");
    // Open file, Show in folder, Retry, Copy page address, Open page in browser, Remove.
    QTest::addColumn<QList<bool>>("enabled");

    const RowStage completed = RowStage::completed(u"/music/a.mp3"_s);
    // The empty braces are the failure's second argument, left empty.
    const RowStage failed = RowStage::failed(RowStage::Failure::TranscodeFailed, {}, u"broken"_s);

    QTest::newRow("ready") << QList<RowStage> { RowStage::ready() } << false
                           << QList<bool> { false, false, false, true, true, true };
    QTest::newRow("completed") << QList<RowStage> { completed } << false
                               << QList<bool> { true, true, false, true, true, true };
    QTest::newRow("failed") << QList<RowStage> { failed } << false
                            << QList<bool> { false, false, true, true, true, true };
    QTest::newRow("stopped") << QList<RowStage> { RowStage::stopped() } << false
                             << QList<bool> { false, false, true, true, true, true };
    QTest::newRow("completed and failed") << QList<RowStage> { completed, failed } << false
                                          << QList<bool> { true, true, true, true, true, true };
    QTest::newRow("failed, during a run") << QList<RowStage> { failed } << true
                                          << QList<bool> { false, false, true, true, true, false };
    QTest::newRow("converted before") << QList<RowStage> { RowStage::convertedBefore(u"/music/a.mp3"_s) } << false
                                      << QList<bool> { false, false, false, true, true, true };
    QTest::newRow("nothing selected") << QList<RowStage> {} << false
                                      << QList<bool> { false, false, false, false, false, false };
}

void TestJobListRows::menuEntriesFollowTheRows()
{
    QFETCH(QList<RowStage>, stages);
    QFETCH(bool, duringRun);
    QFETCH(QList<bool>, enabled);

    // Row 0 always exists, so the stages from the data go to rows 1 and up; hence row + 1.
    addRow(u"hangs"_s);
    for (qsizetype row = 0; row < stages.size(); ++row) {
        addRow(QString::number(row));
        m_window->jobs.setStage(int(row + 1), stages.at(row));
    }
    if (duringRun) {
        // The run holds the first row only, retried from its menu, so the others keep the
        // stages set here.
        m_tools->setOutcome(page(u"hangs"_s), Step::Resolver, Outcome::Hang);
        // Sets row 0 to stopped so its menu offers Retry, which then starts the run that the
        // resolver holds.
        m_window->jobs.setStage(0, RowStage::stopped());
        selectRow(0);
        QMenu* menu = openMenu();
        QVERIFY(menu != nullptr);
        entry(u"actRetry"_s)->trigger();
        menu->close();
        // Without a window manager the menu leaves the window inactive, and the menu key acts
        // in the active window only.
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form));
        QVERIFY(m_window->batchRun.isActive());
        QTRY_VERIFY_WITH_TIMEOUT(m_tools->isHanging(page(u"hangs"_s), Step::Resolver), eventWaitMs);
    }
    // Row 0 stays current but is taken out of the selection, so only the rows from the data are
    // selected. The "nothing selected" case ends with an empty selection.
    view()->setFocus();
    view()->setCurrentIndex(m_window->jobs.index(0, 0));
    view()->selectionModel()->clearSelection();
    for (qsizetype row = 0; row < stages.size(); ++row)
        view()->selectionModel()->select(
            m_window->jobs.index(int(row + 1), 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

    QMenu* menu = openMenu();
    QVERIFY(menu != nullptr);
    const QStringList names { u"actOpenFile"_s, u"actShowInFolder"_s, u"actRetry"_s, u"actCopyPageAddress"_s,
        u"actOpenPage"_s, u"actRemoveRows"_s };
    // The flags are read while the menu is open and compared after it is closed, so a failed
    // comparison leaves no menu open.
    QList<bool> shown;
    for (const QString& name : names)
        shown.append(entry(name)->isEnabled());
    menu->close();
    QCOMPARE(shown, enabled);
    // The entry keeps the label "Retry" whatever the selection or run.
    QCOMPARE(entry(u"actRetry"_s)->text(), u"Retry"_s);
}

// The failed row goes back to "Ready..." in its place and completes; nothing is added.
void TestJobListRows::retryOutsideARun()
{
    addRow(u"first"_s);
    addRow(u"fails"_s);
    addRow(u"last"_s);
    // Only the middle row fails, at its download step, so the first run ends with rows 0 and 2
    // completed.
    m_tools->setOutcome(page(u"fails"_s), Step::Download, Outcome::Fail);
    QTest::mouseClick(control<QPushButton>(m_form, u"btnConvert"_s), Qt::LeftButton);
    runToTheEnd();
    QCOMPARE(m_window->jobs.job(1).stage.kind, Kind::Failed);
    // A failed row has no file.
    QVERIFY(m_window->jobs.job(1).stage.file.isEmpty());

    // The next attempt finishes, so the retry can complete.
    m_tools->setOutcome(page(u"fails"_s), Step::Download, Outcome::Finish);
    selectRow(1);
    QMenu* menu = openMenu();
    QVERIFY(menu != nullptr);
    // The spy is attached before the trigger so it catches the rowsJoined emitted by the retry.
    QSignalSpy joined(&m_window->batchRun, &BatchRun::rowsJoined);
    entry(u"actRetry"_s)->trigger();
    // The row shows "Ready..." as soon as Retry is triggered, before any event is processed.
    QCOMPARE(m_window->jobs.job(1).statusText, u"Ready..."_s);
    QVERIFY(m_window->batchRun.isActive());
    QVERIFY(!control<QPushButton>(m_form, u"btnConvert"_s)->isEnabled());
    runToTheEnd();

    // One emission, whose first argument holds only the retried row's id. The rows stay three,
    // with the same page and title in the same place.
    QCOMPARE(joined.size(), 1);
    QCOMPARE(joined.at(0).at(0).value<QList<quint64>>(), QList<quint64> { m_window->jobs.job(1).id });
    QCOMPARE(m_window->jobs.rowCount(), 3);
    QCOMPARE(m_window->jobs.job(1).url, page(u"fails"_s));
    QCOMPARE(m_window->jobs.job(1).title, u"Title fails"_s);
    QCOMPARE(m_window->jobs.job(1).statusText, u"Completed!"_s);
    QVERIFY(QFileInfo(m_window->jobs.job(1).stage.file).isFile());
    QVERIFY(control<QPushButton>(m_form, u"btnConvert"_s)->isEnabled());
}

// A row retried during a run joins it: the run goes on to end with it.
void TestJobListRows::retryDuringARun()
{
    addRow(u"fails"_s);
    addRow(u"hangs"_s);
    // Both rows stop at the transcoder. With two conversions at once, both are at work together.
    m_tools->setOutcome(page(u"fails"_s), Step::Transcoder, Outcome::Fail);
    m_tools->setOutcome(page(u"hangs"_s), Step::Transcoder, Outcome::Hang);
    QTest::mouseClick(control<QPushButton>(m_form, u"btnConvert"_s), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->jobs.job(0).stage.kind, Kind::Failed, eventWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_tools->isHanging(page(u"hangs"_s), Step::Transcoder), eventWaitMs);

    m_tools->setOutcome(page(u"fails"_s), Step::Transcoder, Outcome::Finish);
    selectRow(0);
    QVERIFY(openMenu() != nullptr);
    entry(u"actRetry"_s)->trigger();
    // The run stays active because the other row still hangs.
    QTRY_COMPARE_WITH_TIMEOUT(m_window->jobs.job(0).statusText, u"Completed!"_s, eventWaitMs);
    QVERIFY(m_window->batchRun.isActive());
    // After the retried row completes, the tally shows one made and no failed.
    QCOMPARE(m_window->batchRun.tally().made, 1);
    QCOMPARE(m_window->batchRun.tally().failed, 0);

    m_tools->releaseHanging();
    runToTheEnd();
    QCOMPARE(m_window->jobs.rowCount(), 2);
    QCOMPARE(m_window->jobs.job(1).statusText, u"Completed!"_s);
    // Once the hanging row is released the run ends, and both rows count as made.
    QCOMPARE(m_window->batchRun.tally().made, 2);
}

void TestJobListRows::doubleClickAndEnterOpenTheFile()
{
    addRow(u"a"_s);
    addRow(u"b"_s);
    // Row b fails, so it has no file to open.
    m_tools->setOutcome(page(u"b"_s), Step::Download, Outcome::Fail);
    QTest::mouseClick(control<QPushButton>(m_form, u"btnConvert"_s), Qt::LeftButton);
    runToTheEnd();
    const QString file = m_window->jobs.job(0).stage.file;
    QVERIFY(QFileInfo(file).isFile());

    OpenedUrls urls;
    // The click lands in the Title column of the completed row.
    const QRect completed = view()->visualRect(m_window->jobs.index(0, JobListModel::TitleColumn));
    // A double click: its first press and release, then the second press as a double click.
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, completed.center());
    QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, completed.center());
    // The double click opens the file once, and Return on row 0 opens it again. Return on the
    // failed row opens nothing, so two addresses are expected in total.
    QCOMPARE(urls.opened.size(), 1);
    selectRow(0);
    QTest::keyClick(view(), Qt::Key_Return);
    // A failed row has no file.
    selectRow(1);
    QTest::keyClick(view(), Qt::Key_Return);
    QCOMPARE(urls.opened, (QList<QUrl> { QUrl::fromLocalFile(file), QUrl::fromLocalFile(file) }));
}

void TestJobListRows::menuOpensCopiesAndRemoves()
{
    addRow(u"a"_s);
    addRow(u"b"_s);
    QTest::mouseClick(control<QPushButton>(m_form, u"btnConvert"_s), Qt::LeftButton);
    runToTheEnd();
    const QString file = m_window->jobs.job(0).stage.file;

    OpenedUrls urls;
    selectRow(0);
    // Opens a new menu for each entry, since each action is triggered from the menu that is shown.
    const auto triggerEntry = [this](const QString& name) {
        QVERIFY(openMenu() != nullptr);
        entry(name)->trigger();
    };
    triggerEntry(u"actOpenFile"_s);
    triggerEntry(u"actShowInFolder"_s);
    triggerEntry(u"actOpenPage"_s);
    triggerEntry(u"actCopyPageAddress"_s);
    // Copy adds nothing here. The expected order is the file, its folder, then the page.
    QCOMPARE(urls.opened, (QList<QUrl> { QUrl::fromLocalFile(file),
        QUrl::fromLocalFile(QFileInfo(file).absolutePath()), QUrl(page(u"a"_s)) }));
    QCOMPARE(QGuiApplication::clipboard()->text(), page(u"a"_s));
    // Row 0 is still selected, so Remove leaves only row b.
    triggerEntry(u"actRemoveRows"_s);
    QCOMPARE(m_window->jobs.rowCount(), 1);
    QCOMPARE(m_window->jobs.job(0).url, page(u"b"_s));
}

// The list's item borders come from a style sheet, which then draws the selection as well: a
// selected row must keep the palette's selection colours, its text readable on its ground.
void TestJobListRows::selectedRowShowsItsText()
{
    addRow(u"a"_s);
    selectRow(0);
    // The image is grabbed from the viewport, in the same coordinates as visualRect.
    const QImage image = view()->viewport()->grab().toImage();
    const QRect cell = view()->visualRect(m_window->jobs.index(0, JobListModel::TitleColumn));
    const QPalette palette = view()->palette();
    // The style shades its selection a little.
    const auto near = [](const QColor& pixel, const QColor& colour) {
        return qAbs(pixel.red() - colour.red()) + qAbs(pixel.green() - colour.green())
            + qAbs(pixel.blue() - colour.blue()) <= 12;
    };
    qsizetype ground = 0;
    qsizetype text = 0;
    // Inside the cell's borders; the text's pixels stand out from the ground by their lightness.
    const int groundLightness = palette.color(QPalette::Highlight).lightness();
    // QRect's right() and bottom() are inside the rectangle, so the < tests leave out the last
    // column and row.
    for (int y = cell.top(); y < cell.bottom(); ++y) {
        for (int x = cell.left(); x < cell.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            ground += near(pixel, palette.color(QPalette::Highlight)) ? 1 : 0;
            // A pixel counts as text when its lightness is more than 60 above the highlight
            // colour's lightness.
            text += pixel.lightness() > groundLightness + 60 ? 1 : 0;
        }
    }
    // More than half the cell must show the highlight. For a 100×20 cell that means more than 1000
    // pixels.
    QVERIFY2(ground > cell.width() * cell.height() / 2, "the selection's ground");
    QVERIFY2(text > 0, "the text, lighter than its ground");
}

QTEST_MAIN(TestJobListRows)
#include "tst_joblistrows.moc"
