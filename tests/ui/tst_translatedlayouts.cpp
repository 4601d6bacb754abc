#include "app/appwindows.h"
#include "core/joblist/joblistmodel.h"
#include "core/language/languagepacks.h"
#include "core/language/textlookup.h"
#include "environment/testenvironment.h"
#include "ui/dialogs/encoderoptionsdialog.h"
#include "ui/dialogs/settingsdialog.h"
#include "ui/dialogs/updatenoticedialog.h"
#include "ui/mainwindow/mainwindow.h"
#include "window/controls.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>
#include <QtTest>

using namespace Qt::StringLiterals;

// Every shipped language must fit the windows: no text cut off, no control pushed out of its
// window. With QUAVERLY_SCREENSHOT_DIR set, each window is also saved there as a PNG
// (scripts/window-screenshots.sh draws them under a virtual X server).

namespace {

const QString shippedPacks = QStringLiteral(QUAVERLY_SOURCE_DIR "/data/Langs/");

QString describe(const QWidget* widget)
{
    const QString name = widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                        : widget->objectName();
    return widget->window()->objectName() + u'.' + name;
}

// A push button's size hint keeps a minimum width for looks, so measure the text and icon
// against the area the style draws them in.
bool pushButtonTextFits(const QPushButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    if (button->isDefault())
        option.features |= QStyleOptionButton::DefaultButton;
    int needed = button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width();
    if (!button->icon().isNull())
        needed += button->iconSize().width() + 4;
    return needed <= button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
}

bool textFits(const QWidget* widget)
{
    if (const auto* button = qobject_cast<const QPushButton*>(widget))
        return pushButtonTextFits(button);
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                                 : label->sizeHint().width() <= label->width();
    if (qobject_cast<const QAbstractButton*>(widget) != nullptr || qobject_cast<const QComboBox*>(widget) != nullptr
        || qobject_cast<const QTabBar*>(widget) != nullptr || qobject_cast<const QMenuBar*>(widget) != nullptr)
        return widget->sizeHint().width() <= widget->width();
    if (const auto* header = qobject_cast<const QHeaderView*>(widget)) {
        for (int section = 0; section < header->count(); ++section) {
            if (header->sectionSizeHint(section) > header->sectionSize(section))
                return false;
        }
    }
    return true;
}

// Controls that show words of their own; a label showing a picture (the banner) is a ground
// other controls may lie on.
bool showsText(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return !label->text().isEmpty();
    return qobject_cast<const QAbstractButton*>(widget) != nullptr || qobject_cast<const QComboBox*>(widget) != nullptr
        || qobject_cast<const QLineEdit*>(widget) != nullptr || qobject_cast<const QTabBar*>(widget) != nullptr
        || qobject_cast<const QHeaderView*>(widget) != nullptr;
}

QRect placedIn(const QWidget* window, const QWidget* widget)
{
    return { widget->mapTo(window, QPoint(0, 0)), widget->size() };
}

// Pairs of controls with words whose areas cross, one not inside the other (a spin box's own
// field is part of it).
QStringList overlaps(const QWidget* window, const QList<const QWidget*>& texts)
{
    QStringList problems;
    for (qsizetype first = 0; first < texts.size(); ++first) {
        for (qsizetype second = first + 1; second < texts.size(); ++second) {
            const QWidget* one = texts.at(first);
            const QWidget* other = texts.at(second);
            if (one->isAncestorOf(other) || other->isAncestorOf(one))
                continue;
            if (placedIn(window, one).intersects(placedIn(window, other)))
                problems.append(describe(one) + u" overlaps "_s + describe(other));
        }
    }
    return problems;
}

// The controls of window, as shown now, whose text is cut off, that overlap one another or that
// stick out of the window.
QStringList layoutProblems(QWidget* window)
{
    QStringList problems;
    QList<const QWidget*> texts;
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (const QWidget* widget : widgets) {
        if (widget->window() != window || !widget->isVisibleTo(window))
            continue;
        if (!textFits(widget))
            problems.append(describe(widget) + u": text does not fit"_s);
        if (!window->rect().contains(placedIn(window, widget)))
            problems.append(describe(widget) + u": outside its window"_s);
        if (showsText(widget) && !widget->size().isEmpty())
            texts.append(widget);
    }
    return problems + overlaps(window, texts);
}

void copyShippedPacks(const TestEnvironment& env)
{
    const QString folder = env.programFolder() + u"Langs/"_s;
    QVERIFY(QDir().mkpath(folder));
    for (const QString& name : listLanguagePacks(shippedPacks))
        QVERIFY(QFile::copy(languagePackFile(shippedPacks, name), languagePackFile(folder, name)));
}

// The English pack with one text replaced, as a pack of the given name beside the shipped ones.
void writeEnglishWith(const TestEnvironment& env, const QString& name, const QString& key, const QString& text)
{
    QFile english(languagePackFile(shippedPacks, u"English"_s));
    QVERIFY(english.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(english.readAll()).split(u'\n');
    const auto line = std::find_if(lines.begin(), lines.end(), [&key](const QString& l) { return l.startsWith(key + u'='); });
    QVERIFY2(line != lines.end(), qPrintable(key));
    *line = key + u'=' + text;
    QFile pack(languagePackFile(env.programFolder() + u"Langs/"_s, name));
    QVERIFY(pack.open(QIODevice::WriteOnly));
    pack.write(lines.join(u'\n').toUtf8());
}

// A list as a user would have it while a batch runs, so the picture shows rows.
void fillJobList(const AppWindows& windows, const TextLookup& texts)
{
    MainWindow& form = *windows.mainWindow();
    JobListModel& jobs = form.jobs();
    jobs.appendJob(u"http://www.youtube.com/watch?v=8aRor905cCw"_s, u"Morning Piano Session (Live)"_s);
    jobs.setStage(0, RowStage::completed());
    jobs.appendJob(u"http://www.youtube.com/watch?v=Q4h2xB0zY7s"_s, u"Field Recording: Rain on a Tin Roof"_s);
    jobs.setStage(1, RowStage::converting(RowProgress { 95, 240 }));
    jobs.appendJob(u"http://www.youtube.com/watch?v=r7LmV1wq2kE"_s, u"Quartet No. 2, Second Movement"_s);
    jobs.setStage(2, RowStage::downloading(RowProgress { 4200000, 9600000 }));
    control<QProgressBar>(&form, u"ProgressBar1"_s)->setValue(40);
    // What the label beside the bar says two minutes into such a run.
    control<QLabel>(&form, u"lblTimeLeft"_s)
        ->setText(withPlaceholder(texts.text(u"sTimeLeft1"_s, u"Elapsed: %S"_s), u"2:05"_s) + u"   "_s
            + withPlaceholder(texts.text(u"sTimeLeft2"_s, u"Left: about %S"_s), u"3:10"_s));
    control<QLineEdit>(&form, u"edOutputDir"_s)->setText(u"/home/user/Music/Quaverly/"_s);
}

} // namespace

class TestTranslatedLayouts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textsFit_data();
    void textsFit();
    void overLongTextIsCaught_data();
    void overLongTextIsCaught();
    void overlapIsCaught();

private:
    // The problems of every window and dialog shown in the pack, which must be in the program
    // folder's packs already.
    static QStringList problemsInEveryWindow(TestEnvironment& env, const QString& pack);
    static QStringList show(QWidget* window, const QString& pack, const QString& view);
    static QStringList showRowMenu(MainWindow& form, const QString& pack);
    // Saves the picture when QUAVERLY_SCREENSHOT_DIR asks for pictures; a problem if it cannot.
    static QStringList savePicture(const QPixmap& picture, const QString& pack, const QString& view);
};

void TestTranslatedLayouts::textsFit_data()
{
    QTest::addColumn<QString>("pack");
    for (const QString& name : listLanguagePacks(shippedPacks))
        QTest::newRow(qPrintable(name)) << name;
}

// Shows the window and gives its layout problems (and any failure to save its picture).
QStringList TestTranslatedLayouts::show(QWidget* window, const QString& pack, const QString& view)
{
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return { view + u": not shown"_s };
    return layoutProblems(window) + savePicture(window->grab(), pack, view);
}

// The menu of the completed row, opened with Shift+F10 as a keyboard user would: every entry
// has its words in the pack.
QStringList TestTranslatedLayouts::showRowMenu(MainWindow& form, const QString& pack)
{
    // The menu key acts in the active window only.
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form))
        return { u"row menu: window not active"_s };
    auto* view = control<QTreeView>(&form, u"Lv"_s);
    view->setCurrentIndex(form.jobs().index(0, JobListModel::TitleColumn));
    view->setFocus();
    // The window as it looks while active: without a window manager the open menu leaves it
    // inactive, and the list would show its selection as an inactive one.
    QPixmap picture = form.grab();
    QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
    auto* menu = form.findChild<QMenu*>(u"JobRowMenu"_s);
    if (menu == nullptr || !QTest::qWaitForWindowExposed(menu))
        return { u"row menu: not shown"_s };
    QStringList problems;
    for (const QAction* entry : menu->actions()) {
        if (!entry->isSeparator() && entry->text().isEmpty())
            problems.append(u"row menu: "_s + entry->objectName() + u" has no words"_s);
    }
    QPainter painter(&picture);
    painter.drawPixmap(form.mapFromGlobal(menu->pos()), menu->grab());
    painter.end();
    problems += savePicture(picture, pack, u"row-menu"_s);
    menu->close();
    return problems;
}

QStringList TestTranslatedLayouts::savePicture(const QPixmap& picture, const QString& pack, const QString& view)
{
    const QString folder = qEnvironmentVariable("QUAVERLY_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return {};
    const QString file = QDir(folder).filePath(pack + u'-' + view + u".png"_s);
    return picture.save(file) ? QStringList() : QStringList { file + u": not saved"_s };
}

void TestTranslatedLayouts::textsFit()
{
    QFETCH(QString, pack);
    TestEnvironment env;
    copyShippedPacks(env);
    const QStringList problems = problemsInEveryWindow(env, pack);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u"; "_s)));
}

void TestTranslatedLayouts::overLongTextIsCaught_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("caught");
    QTest::newRow("button") << u"Form1.btnConvert.Caption"_s << u"Form1.btnConvert"_s;
    QTest::newRow("label") << u"FrmEncoderOptions.Label2.Caption"_s << u"FrmEncoderOptions.Label2"_s;
    QTest::newRow("check box") << u"FrmSettings.CheckBox1.Caption"_s << u"FrmSettings.CheckBox1"_s;
    QTest::newRow("tab") << u"FrmSettings.tsLanguage.Caption"_s << u"FrmSettings.qt_tabwidget_tabbar"_s;
    QTest::newRow("column header") << u"Form1.Lv.Columns[0].Caption"_s << u"Form1.QHeaderView"_s;
    QTest::newRow("notice button") << u"FrmUpdate2.btnNo.Caption"_s << u"FrmUpdate2.btnNo"_s;
}

// A text too long for its control, planted in an otherwise English pack, is reported.
void TestTranslatedLayouts::overLongTextIsCaught()
{
    QFETCH(QString, key);
    QFETCH(QString, caught);
    TestEnvironment env;
    copyShippedPacks(env);
    // Wider than any of the windows.
    writeEnglishWith(env, u"Planted"_s, key, u"Convert every one of these videos to files right now, please. "_s.repeated(3));
    const QStringList problems = problemsInEveryWindow(env, u"Planted"_s);
    QVERIFY2(problems.contains(caught + u": text does not fit"_s), qPrintable(problems.join(u"; "_s)));
}

// Two controls drawn over each other are reported, whichever fits its own text.
void TestTranslatedLayouts::overlapIsCaught()
{
    TestEnvironment env;
    AppWindows windows(env.services());
    MainWindow* form = windows.mainWindow();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QCOMPARE(layoutProblems(form), QStringList());
    auto* remove = control<QPushButton>(form, u"btnRemove"_s);
    remove->move(control<QPushButton>(form, u"btnAddFiles"_s)->pos() + QPoint(remove->width() / 2, 0));
    QCOMPARE(layoutProblems(form), QStringList { u"Form1.btnAddFiles overlaps Form1.btnRemove"_s });
}

QStringList TestTranslatedLayouts::problemsInEveryWindow(TestEnvironment& env, const QString& pack)
{
    env.settings().write(u"cbLang"_s, pack);
    AppWindows windows(env.services());
    if (env.settings().readText(u"cbLang"_s) != pack)
        return { pack + u": not chosen"_s };
    fillJobList(windows, env.texts());

    QStringList problems = show(windows.mainWindow(), pack, u"main-window"_s);
    problems += showRowMenu(*windows.mainWindow(), pack);
    SettingsDialog& settings = *windows.settingsDialog();
    control<QTabWidget>(&settings, u"PageControl1"_s)->setCurrentWidget(control<QWidget>(&settings, u"tsGeneral"_s));
    problems += show(&settings, pack, u"settings-general"_s);
    control<QTabWidget>(&settings, u"PageControl1"_s)->setCurrentWidget(control<QWidget>(&settings, u"tsLanguage"_s));
    problems += show(&settings, pack, u"settings-language"_s);
    problems += show(windows.encoderOptionsDialog(), pack, u"encoder-options"_s);
    // With its version line in the pack's words, as a found version shows it.
    windows.updateNoticeDialog()->showNotice(u"1.7.0.0"_s);
    problems += show(windows.updateNoticeDialog(), pack, u"update-notice"_s);
    return problems;
}

QTEST_MAIN(TestTranslatedLayouts)
#include "tst_translatedlayouts.moc"
