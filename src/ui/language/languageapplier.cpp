#include "ui/language/languageapplier.h"

#include "core/joblist/joblistmodel.h"
#include "core/language/controlnames.h"
#include "core/language/textlookup.h"
#include "core/language/windowtextkeys.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace {

// The main window has no settings button: its key names the settings dialog's title.
constexpr QStringView settingsTitleKey = u"Form1.btnSettings.Caption";

QWidget* windowNamed(const QList<QWidget*>& windows, QStringView name)
{
    for (QWidget* window : windows) {
        if (window != nullptr && window->objectName() == name)
            return window;
    }
    return nullptr;
}

// Breadth first, so a window's own controls come before anything deeper; the other program
// windows parented to this one (the dialogs belong to the main window) are not searched.
QObject* findInWindow(QWidget* window, const QList<QWidget*>& windows, QStringView name)
{
    QObjectList pending = window->children();
    while (!pending.isEmpty()) {
        QObject* object = pending.takeFirst();
        if (object->isWidgetType() && windows.contains(static_cast<QWidget*>(object)))
            continue;
        if (object->objectName() == name)
            return object;
        pending.append(object->children());
    }
    return nullptr;
}

bool setTabText(QWidget* page, const QString& text)
{
    for (QWidget* parent = page->parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(parent)) {
            const int index = tabs->indexOf(page);
            if (index < 0)
                return false;
            tabs->setTabText(index, u"  "_s + text + u"  "_s);
            return true;
        }
    }
    return false;
}

bool setCaption(QObject* target, const QString& text)
{
    if (auto* action = qobject_cast<QAction*>(target)) {
        action->setText(text);
        return true;
    }
    if (auto* menu = qobject_cast<QMenu*>(target)) {
        menu->setTitle(text);
        return true;
    }
    if (auto* label = qobject_cast<QLabel*>(target)) {
        label->setText(text);
        return true;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(target)) {
        button->setText(text);
        return true;
    }
    if (auto* page = qobject_cast<QWidget*>(target))
        return setTabText(page, text);
    return false;
}

bool setHint(QObject* target, const QString& text)
{
    if (auto* widget = qobject_cast<QWidget*>(target)) {
        widget->setToolTip(text);
        return true;
    }
    return false;
}

// column is "Columns[n]"; the job list's model holds the headings.
bool setColumnTitle(QObject* target, const QString& column, const QString& text)
{
    static const QRegularExpression columnPattern(u"^Columns\\[(\\d)\\]$"_s);
    const auto* view = qobject_cast<QAbstractItemView*>(target);
    auto* model = view != nullptr ? qobject_cast<JobListModel*>(view->model()) : nullptr;
    const QRegularExpressionMatch match = columnPattern.match(column);
    if (model == nullptr || !match.hasMatch())
        return false;
    const int index = match.captured(1).toInt();
    if (index >= JobListModel::ColumnCount)
        return false;
    model->setColumnTitle(static_cast<JobListModel::Column>(index), text);
    return true;
}

// The key's parts before its property, the window's name first.
QStringList keyPath(QStringView key)
{
    if (key == settingsTitleKey)
        return { SettingsDialogNames::window };
    QStringList parts = key.toString().split(u'.');
    parts.removeLast();
    return parts;
}

bool placeText(const QList<QWidget*>& windows, QStringView key, const QString& text)
{
    const QStringList parts = keyPath(key);
    const QString property = key.mid(key.lastIndexOf(u'.') + 1).toString();
    QWidget* window = parts.isEmpty() ? nullptr : windowNamed(windows, parts.constFirst());
    if (window == nullptr)
        return false;
    if (parts.size() == 1 && property == u"Caption") {
        window->setWindowTitle(text);
        return true;
    }
    QObject* control = parts.size() >= 2 ? findInWindow(window, windows, parts.at(1)) : nullptr;
    if (parts.size() == 2 && property == u"Caption")
        return setCaption(control, text);
    if (parts.size() == 2 && property == u"Hint")
        return setHint(control, text);
    if (parts.size() == 3 && property == u"Caption")
        return setColumnTitle(control, parts.at(2), text);
    return false;
}

} // namespace

void applyWindowText(const QList<QWidget*>& windows, QStringView key, const QString& text)
{
    if (!placeText(windows, key, text))
        qWarning("No control for the window text key %s", qUtf8Printable(key.toString()));
}

void applyLanguage(const QList<QWidget*>& windows, const TextLookup& texts)
{
    // Every window, open or built later, message boxes and menus included, follows the
    // application's direction unless told otherwise; so one setting mirrors them all.
    QGuiApplication::setLayoutDirection(texts.layoutDirection());
    for (const WindowTextKey& entry : WindowTextKeys) {
        const QStringList path = keyPath(entry.key);
        // A window not built yet gets its texts when it is.
        if (!path.isEmpty() && windowNamed(windows, path.constFirst()) != nullptr)
            applyWindowText(windows, entry.key, texts.text(entry.key.toString(), entry.defaultText.toString()));
    }
}
