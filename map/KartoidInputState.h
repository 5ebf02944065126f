#pragma once
// The input side's state of TKartoid, kept out of the facade's header: pointer and button
// state, the measure polyline, the rubber band, drag and pan anchors, the selection, the blink
// list and timer and the hints. Shared by KartoidInput.cpp, KartoidSelection.cpp and
// KartoidBlink.cpp.

#include "Kartoid.h"
#include "XemHint.h"

#include <QPoint>
#include <QRect>
#include <QTimer>

#include <vector>

struct TKartoid::InputState {
    explicit InputState(TKartoid &owner);

    TKartoid &map;

    // ---- Pointer (control pixels) ----
    QPoint mousePos;
    QPoint pressPos;
    Qt::MouseButton pressButton = Qt::NoButton;
    Qt::KeyboardModifiers pressModifiers;
    bool pressed = false;        // a press inside the map is held (cleared by release and leave)
    bool clickConsumed = false;  // the press of a double click was taken by the double click
    int cursor = 0;              // cursor number last set

    // ---- Measure polyline (world units); the last point follows the pointer ----
    std::vector<TXemPoint> measure;
    QString measureLabel; // the measure text after OnMeasure

    // ---- Rubber band of the zoom lens, the region rectangle and the rectangle/ellipse tools ----
    bool band = false;
    TXemPoint bandStart{0, 0};
    TXemPoint bandEnd{0, 0};

    // ---- Drag instrument ----
    bool dragging = false;
    bool dragBusy = false; // a drag move is being applied; nested moves are ignored
    float dragCentreX = 0;
    float dragCentreY = 0;
    QPoint dragStart;

    // ---- Edge scroll and middle-button pan ----
    int scrollDirection = -1;
    bool autoScrolling = false;
    bool panning = false;
    QPoint panAnchor;

    // ---- Drawing and region instruments (editing; never enabled by the guide) ----
    std::vector<TXemPoint> drawing; // nodes placed so far, plus the rubber-band node at the end
    std::vector<TXemPoint> region;  // outline of iRegion being drawn

    // ---- Handle dragging of a selected object (editing) ----
    int handle = -1;        // handle being dragged: 0..3 corners, 4..7 midpoints, 100+ node, 200 body, 300 rotation
    TXemPoint handleStart{0, 0};

    // ---- Selection ----
    bool selected = false;
    std::vector<int> selectedList;
    int typeOperand = 0;

    // ---- Blinking ----
    QTimer blinkTimer;
    std::vector<int> blinkList;
    std::vector<int> blinkSorted; // the same indexes sorted, for isBlinking
    bool blinkPhase = false;

    // ---- Hints ----
    TXemHint hint;
};
