// TXemZametForm: the note dialog "Заметка" of the map engine.

#include "MapZamet.h"

#include "DialogButtons.h"
#include "Kartoid.h"
#include "XemIcon.h"
#include "XemViewIcon.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Limit in characters for the library and picture names of a note.
constexpr int kNameWidth = 30;
constexpr int kHouseWidth = 12;
constexpr int32_t kRed = 0x0000FF; // TColor

// Keeps a line edit in upper case as the user types.
void upperCaseEdit(QLineEdit *edit)
{
    // The setText call fires textChanged again; that nested call finds the text already in upper
    // case and ends the recursion. The cursor is saved because setText moves it to the end, which
    // would disturb typing in the middle.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString &text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int cursor = edit->cursorPosition();
            edit->setText(upper);
            edit->setCursorPosition(cursor);
        }
    });
}

} // namespace

TXemZametForm::TXemZametForm(TKartoid *map)
    : QDialog(map)
    , m_map(map)
{
    setObjectName(QStringLiteral("TXemZametForm"));
    setWindowTitle(QStringLiteral("Заметка"));
    Memo1 = new QPlainTextEdit(this);
    Edit1 = new QLineEdit(this);
    Edit2 = new QLineEdit(this);
    upperCaseEdit(Edit1);
    upperCaseEdit(Edit2);
    ComboBox1 = new QComboBox(this);
    // The category number is stored as item data, so Load and Save work with the number and not
    // with the position in the list.
    for (const auto &[name, number] : TKartoid::CategoryNames())
        ComboBox1->addItem(QStringLiteral("%1 %2").arg(number).arg(name), number);
    NameLib = new QComboBox(this);
    Picker = new TXemViewIcon(this);
    TXemViewOptions options;
    options.setXSizeThumbnail(42);
    options.setYSizeThumbnail(42);
    options.setSizeBorder(1);
    options.setColorSelect(kRed);
    options.setStyleBrushSelect(0);
    Picker->setOptions(options);
    // Room for six by three cells of 43 pixels, a 42-pixel thumbnail plus the 1-pixel border: 258
    // by 129.
    Picker->setMinimumSize(6 * 43, 3 * 43);
    const DialogButtons buttons = makeDialogButtons(this, QStringLiteral("Запись"), QStringLiteral("Отмена"));
    OkButton = buttons.ok;
    CancelButton = buttons.cancel;

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Текст заметки"), Memo1);
    form->addRow(QStringLiteral("Улица"), Edit1);
    form->addRow(QStringLiteral("Дом"), Edit2);
    form->addRow(QStringLiteral("Категория объекта"), ComboBox1);
    form->addRow(QStringLiteral("Имя библиотеки значков"), NameLib);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(Picker, 1);
    layout->addLayout(buttons.row);

    connect(NameLib, &QComboBox::currentTextChanged, this, [this](const QString &name) {
        // Load clears and refills this box, which also emits the signal. Without the guard the
        // first library added would replace the note's own name in m_shared before Load looks it
        // up.
        if (m_loading)
            return;
        Picker->setNameLib(name);
        m_shared.NameLib = name.left(kNameWidth);
    });
    connect(OkButton, &QPushButton::clicked, this, [this] { Save(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelEdit(); });
}

TXemZametForm *TXemZametForm::forMap(TKartoid &map)
{
    // Only direct children of the map are searched. A new dialog gets the map as its parent, so
    // the next call finds it here and the map deletes it.
    if (auto *form = map.findChild<TXemZametForm *>(QString(), Qt::FindDirectChildrenOnly))
        return form;
    return new TXemZametForm(&map);
}

void TXemZametForm::attachPicker()
{
    TXemIcon *icons = m_map->XemMapIcon();
    if (!icons) {
        // The map draws from its built-in library; the picker shows the same.
        icons = findChild<TXemIcon *>();
        // The built-in library is loaded once; being a child of the dialog, the component is found
        // again by later calls.
        if (!icons) {
            icons = new TXemIcon(this);
            loadBuiltinLibrary(*icons);
        }
    }
    Picker->setXemIcon(icons);
}

void TXemZametForm::detachPicker()
{
    // Load attaches a component again each time, so a reused dialog takes the one the map has at
    // that moment.
    Picker->setXemIcon(nullptr);
}

void TXemZametForm::Load()
{
    m_loading = true;
    // Starting from an empty note keeps values of the previously edited one from lingering.
    m_shared = TXemMapZametka();
    m_map->GetBufferNote(m_shared);
    Memo1->setPlainText(m_shared.Text);
    const TAdres &address = m_map->BufferAddress();
    Edit1->setText(address.Street.toUpper());
    Edit2->setText(address.House.toUpper());
    // A category missing from the list gives index -1, which leaves nothing selected; Save then
    // keeps the object's category.
    ComboBox1->setCurrentIndex(ComboBox1->findData(int(m_map->BufferObject().Category)));
    attachPicker();
    NameLib->clear();
    TXemIcon *icons = Picker->XemIcon();
    for (int i = 0; icons && i < icons->LibraryCount(); ++i)
        NameLib->addItem(icons->LibraryName(i));
    // An index of -1, also used when there is no component, leaves the library box without a
    // selection.
    const int library = icons ? icons->LibraryIndex(m_shared.NameLib) : -1;
    NameLib->setCurrentIndex(library);
    // The box's handler is muted while loading, so the picker has to be given the library
    // directly.
    Picker->setNameLib(m_shared.NameLib);
    Picker->setNamePic(m_shared.NamePic);
    m_loading = false;
}

int TXemZametForm::Execute()
{
    Load();
    // Returns Accepted after Save and Rejected after CancelEdit.
    return exec();
}

void TXemZametForm::Save()
{
    m_map->EditObject(m_map->BufferIndex());
    TXemMapZametka note;
    // The note is read again so that X and Y, which the dialog does not show, go back unchanged.
    m_map->GetBufferNote(note);
    note.Text = Memo1->toPlainText();
    // A library the icon component does not hold shows no icons: the note keeps its names.
    const bool picked = !Picker->NamePic().isEmpty();
    note.NameLib = (picked ? Picker->NameLib() : m_shared.NameLib).left(kNameWidth);
    note.NamePic = (picked ? Picker->NamePic() : m_shared.NamePic).left(kNameWidth);
    m_map->SetBufferNote(note);
    // Only street and house are assigned through this reference; the town and the second street
    // and house stay as they are in the buffer.
    TAdres &address = m_map->BufferAddress();
    address.Street = Edit1->text().trimmed();
    // Trimming comes before the cut, so leading spaces do not use up the 12 characters.
    address.House = Edit2->text().trimmed().left(kHouseWidth);
    if (ComboBox1->currentIndex() >= 0)
        m_map->BufferObject().Category = ComboBox1->currentData().toInt();
    // All buffer changes must be made before this call, and the redraw comes after it to show the
    // posted object.
    m_map->PostObject();
    m_map->RedrawMap();
    detachPicker();
    accept();
}

void TXemZametForm::CancelEdit()
{
    // This path restores the note text in the buffer and closes without calling PostObject.
    m_map->SetBufferNote(m_shared);
    detachPicker();
    reject();
}
