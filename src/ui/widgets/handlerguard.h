#pragma once

#include "ui/widgets/messagebox.h"

#include <QCoreApplication>

#include <exception>
#include <utility>

// Exceptions never cross the event loop: every handler runs inside this boundary, which ends the
// handler and shows the error's text, like the standard error box of a desktop framework.
template <typename Handler>
auto guarded(Handler handler)
{
    return [handler = std::move(handler)](auto&&...) {
        try {
            handler();
        } catch (const std::exception& error) {
            showMessageBox(MessageIcon::Critical, QCoreApplication::applicationName(), QString::fromStdString(error.what()));
        }
    };
}
