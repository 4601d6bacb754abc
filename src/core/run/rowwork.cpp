/*
 * Ends a row's tools: every tool's connections to the row are cut before any tool is destroyed, so
 * nothing one emits while going reaches the row.
 */
#include "core/run/rowwork.h"

void RowWork::endTools()
{
    for (QObject* tool : { static_cast<QObject*>(download.get()), static_cast<QObject*>(conversion.get()),
             static_cast<QObject*>(reresolver.get()), static_cast<QObject*>(mediaWait.get()),
             static_cast<QObject*>(cover.get()) }) {
        if (tool != nullptr)
            tool->disconnect(this);
    }
    download.reset();
    conversion.reset();
    cover.reset();
    reresolver.reset();
    mediaWait.reset();
}
