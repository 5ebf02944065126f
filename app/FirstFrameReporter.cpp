// FirstFrameReporter: the first paint of the map, reported once.

#include "FirstFrameReporter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <cstdio>

bool FirstFrameReporter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && !m_seen) {
        m_seen = true;
        // The report goes out after the paint handler has run.
        QTimer::singleShot(0, [] {
            std::printf("%s\n", kLine);
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }
    return QObject::eventFilter(watched, event);
}
