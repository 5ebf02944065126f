#pragma once
// GuideServices: what the side-panel frames ask of the main window — the map, the data module,
// the picture container, the map operations of the directory (address display, flights,
// blinking) and the other frames. The main window implements it; tests use a small fake.

#include <QString>
#include <vector>

class TKartoid;
class TDM;
class TTableView;
class PictureContainer;
class TFrameFirm;

class GuideServices
{
public:
    virtual ~GuideServices() = default;

    virtual TKartoid *map() = 0;
    virtual TDM *dataModule() = 0;
    virtual const PictureContainer *pictures() const = 0;

    // ShowAddressOnMap with AddressTown/AddressStreet/AddressHouse set to these texts.
    virtual void ShowAddressOnMap(const QString &town, const QString &street, const QString &house) = 0;
    // Empties AddressTown/AddressStreet/AddressHouse (every firm-card link other than an address
    // link does so first).
    virtual void clearAddress() = 0;
    // Object indexes of the map; scale in percent.
    virtual void FlyToObjects(const std::vector<int> &indexes, double scale) = 0;
    virtual void ShowCategoryFirms(int category) = 0;
    // Opens the Statja article of the view's current row, if any.
    virtual void ShowFirmArticle(TTableView *view) = 0;
    virtual void SetLogosShown(bool on) = 0;

    // FlyEnabled of the main window; frames switch it off for a moment and restore it.
    virtual bool flyEnabled() const = 0;
    virtual void setFlyEnabled(bool on) = 0;
    // The project's FindScale, at least 2.
    virtual double findScale() const = 0;
    // Stops the blink-stop timer and the map's blinking, makes the objects blink and starts the
    // blink-stop timer with TimeBlink seconds.
    virtual void blinkObjects(const std::vector<int> &indexes) = 0;
    // Stops the blink-stop timer and the map's blinking.
    virtual void stopBlinking() = 0;
    // Closes the map's hover popup.
    virtual void hidePopup() = 0;
    // CurrentSection of the main window (0 rubricator, 1 search, ... 4 chosen firms/real estate).
    virtual int currentSection() const = 0;
    // PickedTown, PickedStreet, PickedHouse of the main window (-1, -1, "" = none).
    virtual void setPickedAddress(int town, int street, const QString &house) = 0;

    // The other frames. The firm list exists for the whole run.
    virtual TFrameFirm *firmList() = 0;
    // CurrentCategory and CategoryBusy of the rubricator.
    virtual int currentCategory() const = 0;
    virtual void setCurrentCategory(int category) = 0;
    virtual bool categoryBusy() const = 0;

    // Services of sections built later; each does nothing until its section exists.
    // Selects the stop in the transport frame's last-stop list (SelectStop on EndStop).
    virtual void selectEndStop(int stopId) = 0;
    // Shows the error-report window for the firm (the text after "#E_").
    virtual void showErrorReport(const QString &firmId) = 0;
    // Opens the comment dialog for the firm.
    virtual void editFirmComment(int firmId) = 0;
    // After an update was merged: the map's logos and notes placed again and the lists refilled.
    virtual void refreshAfterUpdate() { }
    // The map's total rotation in degrees and the point it turns about (world units).
    virtual void mapRotation(double &total, float &centreX, float &centreY) const
    {
        total = 0;
        centreX = 0;
        centreY = 0;
    }
};
