#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

class QObject;

// Asks a tool for its version ("--version" by default) without blocking: done gets what the
// tool wrote on standard output and standard error, or an empty text when it could not be
// started, failed, or took longer than timeLimit (15 s unless told). Answers are remembered per path, modification time
// and size, so a tool is asked once, not for every row, and asked again once it was replaced.
// done is not called once context is gone.
void probeToolVersion(const QString& path, QObject* context, std::function<void(const QString& output)> done,
    const QStringList& arguments = { QStringLiteral("--version") },
    std::chrono::milliseconds timeLimit = std::chrono::seconds(15));

// The remembered answer for the tool as it is on disk now, if it was asked already.
std::optional<QString> rememberedToolVersion(
    const QString& path, const QStringList& arguments = { QStringLiteral("--version") });

// Tells the memory what a tool reports without running it (an installer that just ran it).
void rememberToolVersion(
    const QString& path, const QString& output, const QStringList& arguments = { QStringLiteral("--version") });
