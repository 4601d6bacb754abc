#pragma once

#include "core/joblist/joblistmodel.h"
#include "core/joblist/listaddress.h"
#include "ui/mainwindow/mainwindowparts.h"

#include <QList>
#include <QObject>

class JobRowMenu;
class MainWindowState;
class QBoxLayout;
class QPushButton;
class QTreeView;
struct AppServices;
struct ListQuestion;

// The job list of the main window and the commands on it: "Paste URL" (with Ctrl+V over the list
// and drops on it), "Remove" (with Delete) and "Clear"; the menu on the rows (right click, the menu
// key, Shift+F10) and a completed row's file opened by a double click or Enter; and the reading of
// a playlist or channel, with its questions (Escape ends it).
//
// Taking addresses in is the AddressIntake's: the panel hands it the text, appends the rows it
// gives and shows its warnings. The commands check the window's state themselves: the keys and
// drops reach them whatever the buttons show. The window lays out the controls.
class JobListPanel final : public QObject {
    Q_OBJECT
public:
    JobListPanel(AppServices& services, const MainWindowParts& parts, MainWindowState& state, QWidget* window);

    // "Paste URL", "Remove" and "Clear", for the row above the list.
    void placeButtons(QBoxLayout& row) const;
    QTreeView* view() const { return m_view; }
    // The panel's controls in the window's keyboard order.
    QList<QWidget*> keyboardOrder() const;

Q_SIGNALS:
    // The row menu's Retry: these rows are to start again in their places.
    void retryRequested(const QList<quint64>& jobIds);
    // A list is being read: what to show on the progress bar meanwhile.
    void listReadingShown(const QString& text);
    void listReadingEnded();

private:
    void buildView(QWidget* window);
    void connectCommands();
    void connectRowCommands(QWidget* window);
    void connectListReading(QWidget* window);
    void showState();

    void pasteAddress();
    void addAddresses(const QString& text);
    void finishAdding(const QStringList& warnings);
    void removeSelectedJobs();
    void clearJobs();
    void showRowMenu(const QPoint& position);
    void openRowFile(const QModelIndex& index);
    void showListReading(ListKind kind, int videosSoFar);
    void endListReading();
    void askAboutList(const ListQuestion& question);

    AppServices& m_services;
    JobListModel& m_jobs;
    AddressIntake& m_intake;
    ListIntake& m_lists;
    MainWindowState& m_state;
    QTreeView* m_view = nullptr;
    QPushButton* m_pasteButton = nullptr;
    QPushButton* m_removeButton = nullptr;
    QPushButton* m_clearButton = nullptr;
    JobRowMenu* m_rowMenu = nullptr;
};
