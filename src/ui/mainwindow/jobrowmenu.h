#pragma once

#include <QList>
#include <QMenu>

class JobListModel;
class TextLookup;

// The menu on the job list's rows, acting on the selected rows: "Open file" and "Show in folder"
// for completed rows, "Retry" for failed and stopped ones, "Copy page address", "Open page in
// browser" and "Remove". An entry is enabled only when it applies to a selected row. Opening and
// copying it does itself; Retry and Remove change the list and the run, so it asks the window.
class JobRowMenu final : public QMenu {
    Q_OBJECT
public:
    JobRowMenu(const JobListModel& jobs, const TextLookup& texts, QWidget* parent);

    // Texts in the language in force and entries enabled for these rows; canRetry and canRemove
    // say whether the window takes those commands now.
    void prepare(const QList<int>& rows, bool canRetry, bool canRemove);

    // What a double click or Enter on a row does: a completed row's file opens with the desktop's
    // program for it.
    static void openFileOfRow(const JobListModel& jobs, int row);

Q_SIGNALS:
    void retryRequested(const QList<quint64>& jobIds);
    void removeRequested();

private:
    QAction* addEntry(const QString& objectName);
    QList<int> completedRows() const;
    void openFiles() const;
    void showFolders() const;
    void copyAddresses() const;
    void openPages() const;
    void requestRetry();

    const JobListModel& m_jobs;
    const TextLookup& m_texts;
    QList<int> m_rows;
    QAction* m_openFile;
    QAction* m_showInFolder;
    QAction* m_retry;
    QAction* m_copyAddress;
    QAction* m_openPage;
    QAction* m_remove;
};
