#pragma once
// tXemMapPrinterSettings: how the map control prints (published as TKartoid::PrinterSettings):
// margins and frame in millimetres, title and scale text fonts, paper colour or texture, what is
// printed (the screen or the whole map in pages) and at which scale. The print dialog edits this
// object itself, so its changes stay even when the dialog is cancelled.

#include <QFont>
#include <QImage>

#include <cstdint>

// What is printed.
enum TPrintRegion : int { CurrentEkran = 0, AllMap = 1 };
// How the print scale is chosen: one world unit per millimetre, as on the screen, or 1:CustomMashtab.
enum tScalePrint : int { S_x1 = 0, S_Current = 1, S_Custom = 2 };

class tXemMapPrinterSettings
{
public:
    tXemMapPrinterSettings()
    {
        TitleFont.setFamily(QStringLiteral("Arial Cyr"));
        TitleFont.setPointSize(13);
        MashtabFont.setFamily(QStringLiteral("Arial Cyr"));
        MashtabFont.setPointSize(11);
    }

    int LeftMargin = 20; // mm
    int RightMargin = 10;
    int TopMargin = 10;
    int BottomMargin = 20;
    bool Border = true;        // the frame around the printed area
    float BorderWidth = 0.5f;  // mm; also the pen of the scale bar
    int32_t BorderColor = 0;   // TColor
    bool Title = true;         // the title above the frame
    QFont TitleFont;           // colour: TitleColor
    int32_t TitleColor = 0;
    bool ScaleBar = true;      // the scale bar under the frame
    int32_t PaperColor = 0xFFFFFF;
    QImage PaperTexture;       // tiled over the printed area instead of the paper colour
    bool Grid = false;         // shown in the dialog's sheet sketch only
    int32_t GridColor = 0;
    bool Mashtab = false;      // the scale text "1:N"
    QFont MashtabFont;
    int32_t MashtabColor = 0;
    TPrintRegion PrintRegion = CurrentEkran;
    tScalePrint MashtabPrint = S_Custom;
    int CustomMashtab = 0;     // N of 1:N for S_Custom
    int PageX = 0;             // with AllMap: only the page in this column (1-based) and row; 0 = all
    int PageY = 0;
    bool NumberDom = false;    // house numbers on the printout
    bool ConturOnly = false;   // outlines only: filled kinds get a clear brush
    bool ShowDialogPrint = true;
    double PixelSize = 0.2;    // mm of paper per pixel of a note icon
};
