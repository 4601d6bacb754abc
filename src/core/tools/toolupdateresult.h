#pragma once

#include <QMetaType>
#include <QString>

// How an update of one of the program's own tools ended.
struct ToolUpdateResult {
    enum class Outcome {
        Installed, // a new copy passed every check and is in place (version says which)
        UpToDate, // the installed copy is the latest release; nothing was downloaded
        Failed, // nothing changed; problem and detail say why
        Stopped, // stopped on request; nothing changed
    };
    enum class Problem {
        None,
        Unreachable, // a release file could not be fetched (detail: which and why)
        NotSigned, // the checksum list has no readable signature
        UnknownKey, // signed, but not by yt-dlp's release key
        BadSignature, // the checksum list does not match its signature
        NotListed, // the checksum list names no build for this platform
        ChecksumMismatch, // the download differs from its signed checksum
        DoesNotRun, // the new copy did not report a version
        CannotInstall, // the tools folder cannot be written
        AnotherUpdate, // another running program is updating the same tools folder; nothing touched
    };
    Outcome outcome = Outcome::Failed;
    Problem problem = Problem::None;
    QString version;
    QString detail;
};

Q_DECLARE_METATYPE(ToolUpdateResult)
