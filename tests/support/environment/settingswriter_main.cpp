// Writes settings values through the real store, as a second running copy of the program would:
//   settingswriter FILE PREFIX COUNT   writes PREFIX0..PREFIX<COUNT-1> (integers), then exits
//   settingswriter FILE PREFIX 0       writes PREFIX forever with a growing number and text
#include "core/settings/settingsstore.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4)
        return 2;
    const auto store = SettingsStore::openFile(arguments.at(1));
    const QString prefix = arguments.at(2);
    const int count = arguments.at(3).toInt();
    if (count > 0) {
        for (qint32 i = 0; i < count; ++i)
            store->write(prefix + QString::number(i), i);
        return 0;
    }
    for (qint32 i = 0;; ++i) {
        store->write(prefix, i);
        store->write(prefix + QStringLiteral("Text"), QString(i % 500, u'x'));
    }
}
