#pragma once

#include <QString>
#include <QTemporaryDir>

// The private temporary folder of one batch run: readable by its owner only, removed with
// everything in it when the run ends, whatever happened.
class RunTempFolder {
public:
    // baseFolder empty: the system's temporary folder.
    explicit RunTempFolder(const QString& baseFolder = {});

    bool isValid() const;
    // The folder with a trailing separator.
    QString path() const;
    QString filePath(const QString& name) const;

private:
    QTemporaryDir m_dir;
};
