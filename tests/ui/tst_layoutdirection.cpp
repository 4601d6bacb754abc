/*
 * Checks that choosing a language pack mirrors every window of the program at once, and that a
 * stored choice decides the direction when the program starts again. Each test writes .ini packs
 * into the Langs folder of a test environment. It then builds AppWindows over a job list holding a
 * finished row and a quarter-downloaded row, and hands them to verifyDirection. That check covers
 * the application-wide direction, every window and child widget, the column order, which end of
 * the row's bar is filled, the banner picture, where the subtitle sits and the order of the
 * settings tabs. Because the application's direction is global, init resets it to left-to-right
 * before each test and each data row.
 */
#include "app/appwindows.h"
#include "core/joblist/joblistmodel.h"
#include "environment/testenvironment.h"
#include "ui/dialogs/encoderoptionsdialog.h"
#include "ui/dialogs/settingsdialog.h"
#include "ui/dialogs/updatenoticedialog.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/widgets/builtinpicture.h"
#include "window/controls.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>
#include <QtTest>

#include <cstdlib>
#include <memory>

using namespace Qt::StringLiterals;

// A right-to-left language mirrors every window, at once and after a restart, and a
// left-to-right one puts them back.

namespace {

// Writes Langs/<name>.ini under the program folder: a [Language] header followed by the given
// lines. An empty array gives a pack that has only the header, which is how English is written.
void writePack(const TestEnvironment& env, const QString& name, const QByteArray& lines)
{
    // mkpath also creates missing parent folders, and it succeeds when the folder already exists.
    const QString folder = env.programFolder() + u"Langs/"_s;
    QVERIFY(QDir().mkpath(folder));
    QFile pack(folder + name + u".ini"_s);
    QVERIFY(pack.open(QIODevice::WriteOnly));
    pack.write("[Language]\n" + lines);
}

// A row at each stage that draws differently: done, and a quarter downloaded (a progress bar).
void fillJobList(JobListModel& jobs)
{
    // Row 0 is finished. Row 1 sits at 250 of 1000, a quarter, and verifyDirection reads the bar's
    // fill from that row.
    jobs.appendJob(u"http://www.youtube.com/watch?v=8aRor905cCw"_s, u"Morning Piano Session"_s);
    jobs.setStage(0, RowStage::completed());
    jobs.appendJob(u"http://www.youtube.com/watch?v=Q4h2xB0zY7s"_s, u"Rain on a Tin Roof"_s);
    jobs.setStage(1, RowStage::downloading(RowProgress { 250, 1000 }));
}

// The row menu is found by object name. If it is missing, a null entry reaches verifyDirection and
// fails its non-null check.
QList<QWidget*> everyWindow(AppWindows& windows)
{
    return { windows.mainWindow(), windows.settingsDialog(), windows.encoderOptionsDialog(),
        windows.updateNoticeDialog(), windows.mainWindow()->findChild<QMenu*>(u"JobRowMenu"_s) };
}

// How much of a strip of the picture has the colour of a filled progress bar, from 0 to 1.
double filledShare(const QImage& picture, int fromX, int toX, const QColor& fill)
{
    // Only the middle half of the height is sampled, which keeps the bar's frame out of the count.
    // A pixel counts as filled when its red, green and blue distances from the fill sum to less
    // than 90. For example, a fill of (48,140,198) against a pixel of (60,150,210) gives 12+10+12
    // = 34, so that pixel is filled.
    int filled = 0;
    int all = 0;
    for (int x = fromX; x < toX; ++x) {
        for (int y = picture.height() / 4; y < picture.height() * 3 / 4; ++y) {
            const QColor pixel = picture.pixelColor(x, y);
            filled += std::abs(pixel.red() - fill.red()) + std::abs(pixel.green() - fill.green())
                    + std::abs(pixel.blue() - fill.blue())
                < 90;
            ++all;
        }
    }
    return double(filled) / all;
}

// Each window and every control in it runs in the expected direction, and the parts that place
// or paint themselves follow: the job list's columns, the row's progress bar, the banner, the
// settings tabs.
void verifyDirection(AppWindows& windows, Qt::LayoutDirection expected)
{
    const bool rightToLeft = expected == Qt::RightToLeft;
    QCOMPARE(QGuiApplication::layoutDirection(), expected);
    for (QWidget* window : everyWindow(windows)) {
        QVERIFY(window != nullptr);
        QCOMPARE(window->layoutDirection(), expected);
        // findChildren searches the whole tree, so nested widgets are checked too. A failure
        // prints the child's object name.
        for (const QWidget* child : window->findChildren<QWidget*>())
            QVERIFY2(child->layoutDirection() == expected, qPrintable(child->objectName()));
    }

    MainWindow& form = *windows.mainWindow();
    auto* view = control<QTreeView>(&form, u"Lv"_s);
    // Cells of row 1. In right-to-left the URL column must lie to the right of the status column.
    const QRect urlCell = view->visualRect(windows.jobs().index(1, JobListModel::UrlColumn));
    const QRect statusCell = view->visualRect(windows.jobs().index(1, JobListModel::StatusColumn));
    QCOMPARE(urlCell.center().x() > statusCell.center().x(), rightToLeft);

    // A quarter done: the bar is filled from the side where lines start.
    const QImage bar = view->viewport()->grab(statusCell).toImage();
    // The bar's filled part is expected in the palette's Highlight colour.
    const QColor fill = view->palette().color(QPalette::Highlight);
    // The strips are the first and last fifths of the cell, each 4 pixels in from the edge. For a
    // 200-pixel cell that is x 4..40 and 160..196. A quarter-filled bar covers the first 50 pixels
    // from its start side, so the start strip is mostly fill and the far strip almost none.
    const double leftShare = filledShare(bar, 4, bar.width() / 5, fill);
    const double rightShare = filledShare(bar, bar.width() * 4 / 5, bar.width() - 4, fill);
    QVERIFY2((rightToLeft ? rightShare : leftShare) > 0.5, qPrintable(u"%1 %2"_s.arg(leftShare).arg(rightShare)));
    QVERIFY2((rightToLeft ? leftShare : rightShare) < 0.1, qPrintable(u"%1 %2"_s.arg(leftShare).arg(rightShare)));

    // The banner must show the built-in picture chosen for the direction, compared pixel by pixel.
    const auto* banner = control<QLabel>(&form, u"Image1"_s);
    const QString picture = rightToLeft ? u"banner-rtl"_s : u"banner"_s;
    QCOMPARE(banner->pixmap().toImage(), builtInPicture(picture).toImage());
    // Laid out anew when the event loop next runs.
    const auto* subtitle = control<QLabel>(&form, u"Label3"_s);
    // In right-to-left the subtitle's centre must lie past the middle of the banner's width.
    QTRY_COMPARE_WITH_TIMEOUT(subtitle->geometry().center().x() > banner->width() / 2, rightToLeft, 30000);

    // Tab 0 must sit to the right of tab 1 when the direction is mirrored.
    const QTabBar* tabs = control<QTabWidget>(windows.settingsDialog(), u"PageControl1"_s)->tabBar();
    QCOMPARE(tabs->tabRect(0).x() > tabs->tabRect(1).x(), rightToLeft);
}

} // namespace

// Ends the test at the first direction that is wrong.
#define VERIFY_DIRECTION(windows, direction)                                                                  \
    do {                                                                                                       \
        verifyDirection(windows, direction);                                                                   \
        if (QTest::currentTestFailed())                                                                        \
            return;                                                                                            \
    } while (false)

class TestLayoutDirection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void choiceMirrorsAtOnce_data();
    void choiceMirrorsAtOnce();
    void directionHoldsAfterRestart();
};

void TestLayoutDirection::init()
{
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

// In the first row the pack states the direction itself. In the second row its lines set no
// direction, so the direction must come from the pack's name. The third row is a left-to-right
// pack.
void TestLayoutDirection::choiceMirrorsAtOnce_data()
{
    QTest::addColumn<QString>("pack");
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("stated by the pack") << u"Pack"_s << QByteArray("LayoutDirection=RightToLeft\n") << Qt::RightToLeft;
    QTest::newRow("known from the pack's name") << u"עברית"_s << QByteArray("Form1.btnConvert.Caption=המרה\n")
                                                << Qt::RightToLeft;
    QTest::newRow("left to right") << u"Deutsch"_s << QByteArray("Form1.btnConvert.Caption=Konvertieren\n")
                                   << Qt::LeftToRight;
}

void TestLayoutDirection::choiceMirrorsAtOnce()
{
    QFETCH(QString, pack);
    QFETCH(QByteArray, lines);
    QFETCH(Qt::LayoutDirection, direction);
    TestEnvironment env;
    // English is written empty so that it can be chosen again to return to left-to-right.
    writePack(env, u"English"_s, {});
    writePack(env, pack, lines);
    AppWindows windows(env.services());
    fillJobList(windows.jobs());
    windows.mainWindow()->show();
    QVERIFY(QTest::qWaitForWindowExposed(windows.mainWindow()));
    // Before any choice is made, the program runs left-to-right.
    VERIFY_DIRECTION(windows, Qt::LeftToRight);

    windows.settingsDialog()->chooseLanguage(pack);
    VERIFY_DIRECTION(windows, direction);
    windows.settingsDialog()->chooseLanguage(u"English"_s);
    VERIFY_DIRECTION(windows, Qt::LeftToRight);
}

void TestLayoutDirection::directionHoldsAfterRestart()
{
    TestEnvironment env;
    writePack(env, u"English"_s, {});
    writePack(env, u"العربية"_s, "Form1.btnConvert.Caption=تحويل\n");
    // The stored language is written before the first start, so that start must already come up
    // right-to-left.
    env.settings().write(u"cbLang"_s, u"العربية"_s);
    // Each start builds new windows over the same environment, so whatever the last run stored is
    // read again.
    const auto start = [&env] {
        auto windows = std::make_unique<AppWindows>(env.services());
        fillJobList(windows->jobs());
        windows->mainWindow()->show();
        return windows;
    };

    auto windows = start();
    QVERIFY(QTest::qWaitForWindowExposed(windows->mainWindow()));
    VERIFY_DIRECTION(*windows, Qt::RightToLeft);
    const QList<std::pair<QString, Qt::LayoutDirection>> choices { { u"English"_s, Qt::LeftToRight },
        { u"العربية"_s, Qt::RightToLeft } };
    for (const auto& [choice, direction] : choices) {
        // Choosing stores the choice. The old windows are destroyed before new ones are built over
        // the same settings. The first pass switches to English and expects left-to-right; the
        // second switches back and expects right-to-left.
        windows->settingsDialog()->chooseLanguage(choice);
        windows.reset();
        // Whatever direction the program was left in, the stored choice decides.
        QGuiApplication::setLayoutDirection(direction == Qt::LeftToRight ? Qt::RightToLeft : Qt::LeftToRight);
        windows = start();
        QVERIFY(QTest::qWaitForWindowExposed(windows->mainWindow()));
        VERIFY_DIRECTION(*windows, direction);
    }
}

QTEST_MAIN(TestLayoutDirection)
#include "tst_layoutdirection.moc"
