// FirstFrameReporter: tells once that the map has been painted for the first time. After the
// paint handler has run it prints the line "first-frame" on the standard output and ends the
// event loop. The start-up benchmark and the check of the installed package use it to see the
// guide come up with its map.
#pragma once

class QWidget;

class FirstFrameReporter
{
public:
    static constexpr const char *kLine = "first-frame";
    // The environment variable that makes the guide press its splash button by itself and end
    // after the first painted map; set only by the check of the installed package.
    static constexpr const char *kExitVariable = "GRADNIK_EXIT_AFTER_FIRST_FRAME";

    // Watches `map` (the report goes with the widget).
    static void install(QWidget *map);
};
