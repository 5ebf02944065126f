#pragma once
// The pictograms of the built-in icon library "Default": 62 icons of 32 x 32 pixels, named "0"
// to "61", drawn with anti-aliasing on a transparent background.

#include <QImage>
#include <QString>

#include <vector>

struct DefaultIcon {
    QString name;        // "0".."61"
    QString description; // what the picture shows, for contact sheets
    QImage image;        // 32 x 32, ARGB32_Premultiplied; alpha 0 outside the pictogram
};

std::vector<DefaultIcon> drawDefaultIcons();
