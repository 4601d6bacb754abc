#pragma once

#include <QList>
#include <QString>
#include <QStringView>

class QWidget;
class TextLookup;

// Rewrites every text that follows the language in the given windows, from the current pack;
// the keys of other windows are left for when those windows are built. Sets the whole
// program's layout direction to the pack's, so a right-to-left language mirrors every window.
void applyLanguage(const QList<QWidget*>& windows, const TextLookup& texts);

// Puts a looked-up text where its window key says ("Window.Control.Property", see
// windowtextkeys.h), replacing the whole text. The window is the one of windows whose object
// name is the key's first part; the control is found by object name among that window's own
// widgets, menus and actions. A page's tab gets two blanks on each side of the text.
void applyWindowText(const QList<QWidget*>& windows, QStringView key, const QString& text);
