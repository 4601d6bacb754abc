#pragma once

#include <QMetaType>
#include <QtGlobal>

#include <algorithm>

// What a row of the job list is doing, for whoever draws more of it than its status text (the
// progress bar in the Status cell, the row menu). done/total count bytes while the media
// downloads and seconds of media while it converts; total 0: not known (yet).
struct JobActivity {
    enum class Kind { Ready, Downloading, Converting, Completed, Failed, Stopped };

    Kind kind = Kind::Ready;
    qint64 done = 0;
    qint64 total = 0;

    bool isWorking() const { return kind == Kind::Downloading || kind == Kind::Converting; }
    // Whole percent done, or -1 when the row is not working or its total is not known.
    int percent() const { return isWorking() && total > 0 ? static_cast<int>(std::clamp<qint64>(done * 100 / total, 0, 100)) : -1; }

    bool operator==(const JobActivity&) const = default;
};

Q_DECLARE_METATYPE(JobActivity)
