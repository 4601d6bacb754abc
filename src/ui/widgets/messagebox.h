#pragma once

#include <QString>

#include <functional>

enum class MessageIcon { Information, Warning, Critical };

struct ShownMessage {
    MessageIcon icon;
    QString caption;
    QString text;
};

// Shows a message box with one OK button, without an owner window, on top of other windows and
// brought to the foreground. It does not block: the caller goes on at once (no nested event loop).
void showMessageBox(MessageIcon icon, const QString& caption, const QString& text);

// Tests: while set, boxes are handed to the recorder instead of being shown.
void setMessageBoxRecorder(std::function<void(const ShownMessage&)> recorder);
