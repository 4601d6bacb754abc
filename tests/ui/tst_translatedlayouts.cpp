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

// The controls of window, as shown now, whose text is cut off or that stick out of the window.
QStringList layoutProblems(QWidget* window)
{
    QStringList problems;
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (const QWidget* widget : widgets) {
        if (widget->window() != window || !widget->isVisibleTo(window))
            continue;
        if (!textFits(widget))
            problems.append(describe(widget) + u": text does not fit"_s);
        const QRect placed(widget->mapTo(window, QPoint(0, 0)), widget->size());
        if (!window->rect().contains(placed))
            problems.append(describe(widget) + u": outside its window"_s);
    }
    return problems;
}

void copyShippedPacks(const TestEnvironment& env)
{
    const QString folder = env.programFolder() + u"Langs/"_s;
    QVERIFY(QDir().mkpath(folder));
    for (const QString& name : listLanguagePacks(shippedPacks))
        QVERIFY(QFile::copy(languagePackFile(shippedPacks, name), languagePackFile(folder, name)));
}

// A list as a user would have it while a batch runs, so the picture shows rows.
void fillJobList(const AppWindows& windows, const TextLookup& texts)
{
    MainWindow& form = *windows.mainWindow();
    JobListModel& jobs = windows.jobs();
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

private:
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
    view->setCurrentIndex(view->model()->index(0, JobListModel::TitleColumn));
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
    env.settings().write(u"cbLang"_s, pack);
    AppWindows windows(env.services());
    QCOMPARE(env.settings().readText(u"cbLang"_s), pack);
    fillJobList(windows, env.texts());

    QStringList problems = show(windows.mainWindow(), pack, u"main-window"_s);
    problems += showRowMenu(*windows.mainWindow(), pack);
    SettingsDialog& settings = *windows.settingsDialog();
    control<QTabWidget>(&settings, u"PageControl1"_s)->setCurrentWidget(control<QWidget>(&settings, u"tsGeneral"_s));
    problems += show(&settings, pack, u"settings-general"_s);
    control<QTabWidget>(&settings, u"PageControl1"_s)->setCurrentWidget(control<QWidget>(&settings, u"tsLanguage"_s));
    problems += show(&settings, pack, u"settings-language"_s);
    problems += show(windows.encoderOptionsDialog(), pack, u"encoder-options"_s);
    problems += show(windows.updateNoticeDialog(), pack, u"update-notice"_s);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u"; "_s)));
}

QTEST_MAIN(TestTranslatedLayouts)
#include "tst_translatedlayouts.moc"
