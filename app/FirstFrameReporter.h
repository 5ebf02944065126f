// FirstFrameReporter: tells once that the widget it watches has been painted for the first time.
// Installed as an event filter on the map, it prints the line "first-frame" on the standard output
// after the paint handler has run and ends the event loop. The start-up benchmark and the check of
// the installed package use it to see the guide come up with its map.
#pragma once

#include <QObject>

class FirstFrameReporter : public QObject
{
public:
    static constexpr const char *kLine = "first-frame";
    // The environment variable that makes the guide press its splash button by itself and end
    // after the first painted map; set only by the check of the installed package.
    static constexpr const char *kExitVariable = "GRADNIK_EXIT_AFTER_FIRST_FRAME";

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_seen = false;
};
