#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// What reading a file that the user or another program may have replaced by anything gave.
struct RegularFileContents {
    enum class Outcome {
        Read,       // contents holds the whole file
        Missing,    // nothing at that path
        NotRegular, // a folder, a FIFO, a device, a socket (a link is followed to what it names)
        TooLarge,   // more than the limit: not read at all
        Failed,     // there, but it cannot be opened or read; error says why
    };
    Outcome outcome = Outcome::Missing;
    QByteArray contents;
    QString error;
};

// Reads the regular file at path, at most maxBytes of it, and never blocks: anything but a
// regular file is refused before it is opened, and the file is opened so that one swapped for a
// FIFO between that check and the open cannot make open or read wait for a writer.
RegularFileContents readRegularFile(const QString& path, qint64 maxBytes);

// What opening a file that the user or another program may have replaced by anything gave.
struct RegularFileOpening {
    enum class Outcome {
        Opened,     // the file is open
        Missing,    // nothing at that path (for reading)
        NotRegular, // a folder, a FIFO, a device, a socket (a link is followed to what it names)
        Failed,     // there, but it cannot be opened; error says why
    };
    Outcome outcome = Outcome::Missing;
    QString error;
};

// Opens file (its fileName()) for reading (ReadOnly) or for appending (WriteOnly | Append, made
// when missing), only if it is a regular file, and never blocks: a FIFO put in its place between
// the check and the open cannot make the open wait for the other end.
RegularFileOpening openRegularFile(QFile& file, QIODevice::OpenMode mode);
