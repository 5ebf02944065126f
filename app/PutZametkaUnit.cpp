// TFormPutZamet: the note dialog of the notebook.

#include "PutZametkaUnit.h"

#include "DataMod.h"
#include "DialogButtons.h"
#include "XemIcon.h"
#include "XemViewIcon.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int kPreviewSize = 64;
// TColor keeps blue in the high byte, so 0x800000 is blue 128 with red and green 0.
constexpr int32_t kNavy = 0x800000; // TColor

} // namespace

// Builds the widgets once; PrepareNew or PrepareEdit then loads them, and Fields reads them back
// after the dialog closes. The icon set is used through a plain pointer and may be null, in which
// case the preview stays white.
TFormPutZamet::TFormPutZamet(TDM &dm, TXemIcon *icons, QWidget *parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_icons(icons)
{
    setObjectName(QStringLiteral("TFormPutZamet"));
    setWindowTitle(QStringLiteral("Заметки на схеме"));
    Preview = new QLabel(this);
    Preview->setFixedSize(kPreviewSize, kPreviewSize);
    Preview->setFrameShape(QFrame::Box);
    Edit1 = new QLineEdit(this);
    // Qt applies this limit to setText as well, so a longer name loaded by PrepareEdit is cut to
    // 40 characters, and Fields returns the cut name.
    Edit1->setMaxLength(40);
    GroupList = new QComboBox(this);
    Tabs = new QTabWidget(this);
    Memo = new QPlainTextEdit(Tabs);
    Picker = new TXemViewIcon(Tabs);
    TXemViewOptions options;
    options.setXSizeThumbnail(35);
    options.setYSizeThumbnail(35);
    options.setColorSelect(kNavy);
    Picker->setOptions(options);
    Picker->setMinimumSize(8 * 36, 4 * 36);
    Tabs->addTab(Memo, QStringLiteral("Текст"));
    Tabs->addTab(Picker, QStringLiteral("Значки"));
    const DialogButtons buttons = makeDialogButtons(this, QStringLiteral("Добавить"), QStringLiteral("Отмена"));
    OkButton = buttons.ok;
    CancelButton = buttons.cancel;

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Название заметки"), Edit1);
    form->addRow(QStringLiteral("Название группы заметок"), GroupList);
    auto *top = new QHBoxLayout;
    top->addWidget(Preview, 0, Qt::AlignTop);
    top->addLayout(form, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Tabs, 1);
    layout->addLayout(buttons.row);

    Picker->setXemIcon(m_icons);
    // The click's arguments are ignored, because showPreview asks the picker itself for the
    // library and the picture.
    Picker->OnClickThumbnail = [this](int, int, const QString &, const QString &, int) { showPreview(); };
    // Both buttons only close the dialog with a result code; storing the note is left to the
    // caller.
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormPutZamet::fillGroups(int groupId)
{
    GroupList->clear();
    TTableView &groups = *m_dm.MainZametTable1;
    groups.Refresh();
    // The walk moves the current record of the data module's own table and leaves it past the last
    // row.
    for (groups.First(); !groups.Eof(); groups.Next())
        GroupList->addItem(groups.FieldByName(QStringLiteral("NAME")).AsString(),
            groups.FieldByName(QStringLiteral("ID")).AsInteger());
    // An unknown group falls back to the first one. With IDs 3, 5, 9, group 5 gives index 1 and
    // group 7 gives index 0; an empty table gives -1, no choice.
    const int index = GroupList->findData(groupId);
    GroupList->setCurrentIndex(index >= 0 ? index : (GroupList->count() > 0 ? 0 : -1));
}

void TFormPutZamet::PrepareNew(int groupId)
{
    fillGroups(groupId);
    Edit1->clear();
    Memo->clear();
    Picker->setNameLib(QStringLiteral("DEFAULT"));
    Picker->setNomerSelect(0);
    OkButton->setText(QStringLiteral("Добавить"));
    showPreview();
}

void TFormPutZamet::PrepareEdit(const notebook::NoteFields &note)
{
    fillGroups(note.Link);
    Edit1->setText(note.Name);
    Memo->setPlainText(note.Text);
    Picker->setNameLib(note.NameLib);
    Picker->setNamePic(note.NamePic);
    OkButton->setText(QStringLiteral("Сохранить"));
    showPreview();
}

notebook::NoteFields TFormPutZamet::Fields() const
{
    notebook::NoteFields note;
    // With no group chosen currentData() is an invalid QVariant, so Link becomes 0.
    note.Link = GroupList->currentData().toInt();
    note.Name = Edit1->text();
    note.NameLib = Picker->NameLib();
    note.NamePic = Picker->NamePic();
    note.Text = Memo->toPlainText();
    return note;
}

void TFormPutZamet::showPreview()
{
    // The icon stretched into the preview keeping its aspect, on white.
    QImage canvas(kPreviewSize, kPreviewSize, QImage::Format_RGB32);
    // A QImage made from a size starts with undefined pixels, so it must be filled before drawing.
    canvas.fill(Qt::white);
    const QImage *icon = m_icons ? m_icons->GetPicture(Picker->NameLib(), Picker->NamePic()) : nullptr;
    if (icon && !icon->isNull()) {
        const QImage scaled = icon->scaled(canvas.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter painter(&canvas);
        // Centres the scaled icon: a 32x16 icon grows to 64x32 and is drawn at (0, 16).
        painter.drawImage((canvas.width() - scaled.width()) / 2, (canvas.height() - scaled.height()) / 2, scaled);
    }
    Preview->setPixmap(QPixmap::fromImage(canvas));
}
