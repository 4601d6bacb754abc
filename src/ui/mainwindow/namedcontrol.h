#pragma once

#include <QPushButton>
#include <QString>

// The main window's controls are found by their object names (language keys, tests), so each is
// given its name as it is made.
template <typename Control> Control* named(Control* control, const QString& name)
{
    control->setObjectName(name);
    return control;
}

// A button of the row above the job list.
inline QPushButton* makeRowButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* button = named(new QPushButton(text, parent), name);
    button->setMinimumWidth(96);
    return button;
}
