#pragma once

#include <QString>
#include <QStringList>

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

class QObject;

struct ShownQuestion {
    QString caption;
    QString text;
    QStringList buttons;
    int escapeButton;
};

// Asks a question with the given buttons (the first is the default; Escape and the close box
// choose escapeButton), shown like the boxes above. It does not block: answered receives the
// index of the button chosen later, on context's thread, and never once context is gone.
void askQuestion(const QString& caption, const QString& text, const QStringList& buttons, int escapeButton,
    QObject* context, std::function<void(int)> answered);

// Tests: while set, questions are handed to the answerer, which returns the index of the button
// to choose; the answer still comes after askQuestion() has returned, as a user's would.
void setQuestionAnswerer(std::function<int(const ShownQuestion&)> answerer);
