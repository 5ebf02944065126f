#pragma once
// TFrameSearsh: the search section of the side panel. The user finds firms by name words, phone,
// street and house, comment words, web and mail address, and by having a web site or a mail
// address at all; a street given is also shown on the map. The first panel holds the usual
// fields, the second (opened by the panel button) the rarer ones.

#include "SmartMatcher.h"

#include <QWidget>

class GuideServices;
class SearchSuggest;
class QCheckBox;
class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;

class TFrameSearsh : public QWidget
{
    Q_OBJECT
public:
    // Entries the house list shows without scrolling.
    static constexpr int kHouseListRows = 15;

    // `services` must outlive the frame.
    explicit TFrameSearsh(GuideServices *services, QWidget *parent = nullptr);
    ~TFrameSearsh() override;

    // The search button (also Enter in any field).
    void SearshClick();
    // The clear button: every field empty, check boxes off, spin buttons 0.
    void ClearClick();
    // The panel button: opens or closes the second panel.
    void PanelClick();
    void SetPanel2Open(bool open);
    bool Panel2Open() const { return m_panel2Open; }
    // The height in pixels the frame needs to show every field of the open panels at its usual
    // size; the upper host of the side panel takes it.
    int NeededHeight() const;
    // Narrows the street list to the map's streets containing the typed text and opens it.
    void RefreshStreetList();
    // Fills the house list with the houses of the typed street on the map and opens it.
    void FillHouseList();
    // Whether a key released in STREET refreshes its list (letters and punctuation, as the
    // key codes above 64 of the classic keyboard).
    static bool RefreshesStreetList(const QKeyEvent &event);

    // Forgiving answers: the drop-down of the name field chose one (a firm opens its card, a
    // category lists its firms, a street is searched for); and what the list offers when the
    // exact search found nothing for a name ("Возможно, вы искали:"). True if something was
    // offered.
    void SuggestionChosen(const SmartMatcher::Entry &entry);
    bool ShowForgivingAnswers(const QString &name);
    // Firms and categories offered at most when the exact search found nothing.
    static constexpr int kForgivingFirms = 20;
    static constexpr int kForgivingCategories = 3;

    // Set while the street list is refilled during typing; key presses in STREET wait for it.
    bool SearshStreetRefreshing = false;

    // ---- Widgets --------------------------------------------------------------------------------
    QFrame *sPanel1 = nullptr;
    QLineEdit *NAME = nullptr;
    QLineEdit *TEL = nullptr;
    QComboBox *STREET = nullptr;
    QToolButton *StreetButton = nullptr;
    QComboBox *House = nullptr;
    QToolButton *HouseButton = nullptr;
    QFrame *sPanel2 = nullptr;
    QLineEdit *REM = nullptr;
    QLineEdit *WEB = nullptr;
    QLineEdit *EMAIL = nullptr;
    QCheckBox *CheckSite = nullptr;
    QCheckBox *CheckEMAIL = nullptr;
    QWidget *WorkTimeRow = nullptr; // hidden: the search has no working-hours criterion
    QSpinBox *SpinButton1 = nullptr; // shown on the working-hours row, not used by the search
    QSpinBox *SpinButton2 = nullptr;
    QToolButton *SearshButton = nullptr;
    QToolButton *ClearButton = nullptr;
    QToolButton *PanelButton = nullptr;
    SearchSuggest *NameSuggest = nullptr; // the drop-down of NAME

signals:
    // The upper host of the side panel is to take this height (pixels): sent when the second
    // panel opens or closes.
    void upperHostHeightRequested(int height);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPanel1();
    void buildPanel2();
    void buildButtons();
    void watch(QWidget *field);

    GuideServices *m_services = nullptr;
    bool m_panel2Open = false;
    // The last key pressed in STREET: some input paths deliver its release without key and text.
    int m_lastStreetKey = 0;
    QString m_lastStreetText;
};
