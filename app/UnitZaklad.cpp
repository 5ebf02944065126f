// TFrameZaklad: bookmarks of map views, and the bookmark name dialog.

#include "UnitZaklad.h"

#include "DataMod.h"
#include "DialogButtons.h"
#include "GuideServices.h"
#include "Kartoid.h"
#include "MessageHook.h"
#include "NotebookMap.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kNameColumnWidth = 128;
// Height of a bookmark row in pixels; Reload also derives the size limit of the thumbnails from
// it.
constexpr int kRowHeight = 128;

} // namespace

// ---- TFormAddZakladka ---------------------------------------------------------------------------------

TFormAddZakladka::TFormAddZakladka(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormAddZakladka"));
    Edit1 = new QLineEdit(this);
    Edit1->setMaxLength(40); // the width of the name in Tabs.ADT
    Edit1->setMinimumWidth(320);
    const DialogButtons buttons = makeDialogButtons(this, QStringLiteral("Сохранить"), QStringLiteral("Отменить"));
    OkButton = buttons.ok;
    CancelButton = buttons.cancel;
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Название закладки"), this));
    layout->addWidget(Edit1);
    layout->addLayout(buttons.row);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// ---- TFrameZaklad -------------------------------------------------------------------------------------

TFrameZaklad::TFrameZaklad(GuideServices *services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
{
    setObjectName(QStringLiteral("TFrameZaklad"));
    // Makes a text-only button that runs the given member function, so the toolbar and the direct
    // calls share the same methods.
    auto button = [this](const QString &text, void (TFrameZaklad::*run)()) {
        auto *b = new QToolButton(this);
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        connect(b, &QToolButton::clicked, this, [this, run] { (this->*run)(); });
        return b;
    };
    AddButton = button(QStringLiteral("Добавить закладку"), &TFrameZaklad::AddBookmark);
    DeleteButton = button(QStringLiteral("Удалить закладку"), &TFrameZaklad::DeleteBookmark);
    ShowButton = button(QStringLiteral("Показать"), &TFrameZaklad::ShowBookmark);
    // Two rows: the three captions do not fit the side panel's width in one.
    auto *toolbar = new QGridLayout;
    toolbar->setContentsMargins(2, 2, 2, 2);
    toolbar->setSpacing(2);
    toolbar->addWidget(AddButton, 0, 0);
    toolbar->addWidget(DeleteButton, 0, 1);
    toolbar->addWidget(ShowButton, 1, 0, 1, 2);
    for (QToolButton *b : { AddButton, DeleteButton, ShowButton })
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    DBAdvGrid1 = new QTableWidget(0, 2, this);
    DBAdvGrid1->setHorizontalHeaderLabels({ QStringLiteral("Название"), QString() });
    // The row header is hidden but still decides the row height, hence the fixed section size set
    // on it.
    DBAdvGrid1->verticalHeader()->hide();
    DBAdvGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DBAdvGrid1->verticalHeader()->setDefaultSectionSize(kRowHeight);
    DBAdvGrid1->setColumnWidth(0, kNameColumnWidth);
    DBAdvGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBAdvGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBAdvGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBAdvGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DBAdvGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DBAdvGrid1->setWordWrap(true);
    DBAdvGrid1->setContextMenuPolicy(Qt::CustomContextMenu);

    GridMenu = new QMenu(this);
    connect(GridMenu->addAction(QStringLiteral("Удалить закладку")), &QAction::triggered, this,
        [this] { DeleteBookmark(); });
    connect(GridMenu->addAction(QStringLiteral("Переименовать закладку")), &QAction::triggered, this,
        [this] { RenameBookmark(); });
    // The row under the cursor is made current before the menu opens, because both menu actions
    // work on the current record of TabTable. A click below the last row gives -1 and leaves the
    // current bookmark as it was.
    connect(DBAdvGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const int row = DBAdvGrid1->rowAt(pos.y());
        if (row >= 0)
            SelectRow(row);
        GridMenu->popup(DBAdvGrid1->viewport()->mapToGlobal(pos));
    });
    // Keeps TabTable on the bookmark the user moves to with mouse or keyboard. The row is -1 when
    // the grid has no current cell.
    connect(DBAdvGrid1, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0)
            SelectRow(row);
    });
    connect(DBAdvGrid1, &QTableWidget::cellDoubleClicked, this, [this](int row) {
        SelectRow(row);
        ShowBookmark();
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(toolbar);
    layout->addWidget(DBAdvGrid1, 1);
    // Comes last, since it needs the finished grid and its columns.
    Reload();
}

TDM *TFrameZaklad::dm() const
{
    return m_services->dataModule();
}

void TFrameZaklad::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitPictureColumn();
}

// Gives the picture column what the name column leaves, less 5 pixels: a viewport 400 wide gives
// 400 - 128 - 5 = 267. The lower bound of 1 keeps the width positive in a very narrow panel.
void TFrameZaklad::fitPictureColumn()
{
    DBAdvGrid1->setColumnWidth(1, std::max(1, DBAdvGrid1->viewport()->width() - kNameColumnWidth - 5));
}

// Empties the grid and walks TabTable once, adding a row for each record. The walk moves the table
// off the user's bookmark, so its name is noted first and the table is put back on it at the end.
void TFrameZaklad::Reload()
{
    TDM *d = dm();
    // Signals stay blocked until the method returns. A currentCellChanged during the walk would
    // call SelectRow, whose Locate would move the table being walked.
    const QSignalBlocker blocker(DBAdvGrid1);
    DBAdvGrid1->setRowCount(0);
    // With no data module or a closed table the grid stays empty.
    if (!d || !d->TabTable->Active())
        return;
    TTableView &tabs = *d->TabTable;
    const QString current = tabs.IsEmpty() ? QString() : tabs.FieldByName(QStringLiteral("Name")).AsString();
    int currentRow = -1;
    for (tabs.First(); !tabs.Eof(); tabs.Next()) {
        const int row = DBAdvGrid1->rowCount();
        DBAdvGrid1->insertRow(row);
        const QString name = tabs.FieldByName(QStringLiteral("Name")).AsString();
        auto *nameItem = new QTableWidgetItem(name);
        nameItem->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        DBAdvGrid1->setItem(row, 0, nameItem);
        QImage picture;
        // Bytes that are no readable picture leave the image null; the row then shows an empty
        // frame beside the name.
        picture.loadFromData(tabs.FieldByName(QStringLiteral("Bitmap")).AsBytes());
        auto *label = new QLabel;
        label->setAlignment(Qt::AlignCenter);
        label->setFrameShape(QFrame::Box);
        // The thumbnail is fitted into 256 x 120 with its proportions kept: a picture of 320 x 240
        // becomes 160 x 120.
        if (!picture.isNull())
            label->setPixmap(QPixmap::fromImage(
                picture.scaled(QSize(kRowHeight * 2, kRowHeight - 8), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        // The grid takes ownership of the label and deletes it with the row.
        DBAdvGrid1->setCellWidget(row, 1, label);
        if (name == current)
            currentRow = row;
    }
    fitPictureColumn();
    if (DBAdvGrid1->rowCount() > 0) {
        // If the former bookmark is gone, the first row is taken. The table has to be moved by
        // this explicit call, as the selectRow after it sends no signal while the blocker lives.
        SelectRow(currentRow >= 0 ? currentRow : 0);
        DBAdvGrid1->selectRow(currentRow >= 0 ? currentRow : 0);
    }
}

// The record is looked up by the name in the grid, not by row number. A row without an item, such
// as -1, changes nothing.
void TFrameZaklad::SelectRow(int row)
{
    TDM *d = dm();
    const QTableWidgetItem *item = DBAdvGrid1->item(row, 0);
    if (d && item)
        d->TabTable->Locate(QStringLiteral("Name"), { QVariant(item->text()) });
}

bool TFrameZaklad::runNameDialog(TFormAddZakladka &dialog)
{
    if (OnExecuteNameDialog)
        return OnExecuteNameDialog(dialog);
    return dialog.exec() == QDialog::Accepted;
}

// The actual writing is left to `save`, so adding and renaming share one loop for asking, refusing
// and reporting.
bool TFrameZaklad::askAndSave(
    const QString &caption, const QString &initial, const std::function<notebook::SaveResult(const QString &)> &save)
{
    // One dialog serves all attempts, so a refused name is still in the edit line when it opens
    // again.
    TFormAddZakladka dialog(window());
    dialog.setWindowTitle(caption);
    dialog.Edit1->setText(initial);
    for (;;) {
        if (!runNameDialog(dialog))
            return false;
        switch (save(dialog.Edit1->text())) {
        case notebook::SaveResult::Saved:
            return true;
        case notebook::SaveResult::NameTaken:
            messages::show(messages::Kind::Warning, caption, notebook::nameTakenText());
            // This leaves only the switch; the endless loop then runs the dialog once more.
            break; // the dialog comes again with the name to change
        case notebook::SaveResult::Failed:
            messages::showError(QStringLiteral("Не удалось сохранить закладку."));
            return false;
        }
    }
}

// The view and its thumbnail are taken before the dialog opens, so the bookmark holds the map as
// it was when the command was given.
void TFrameZaklad::AddBookmark()
{
    TDM *d = dm();
    TKartoid *map = m_services->map();
    if (!d || !map || !d->TabTable->Active())
        return;
    const QString name = notebook::defaultBookmarkName(d->TabTable->RecordCount(), QDateTime::currentDateTime());
    // The rectangle is built from the corner and the size, while ShowBookmark reads two corners
    // back from the table.
    const QRectF view(map->XWind(), map->YWind(), map->ViewWidth(), map->ViewHeight());
    const QByteArray bitmap = notebook::mapThumbnail(*map);
    // The grid is reloaded only after a successful save; a cancel leaves it untouched.
    if (askAndSave(QStringLiteral("Добавить закладку..."), name,
            [&](const QString &text) { return notebook::addBookmark(*d, text, view, bitmap); }))
        Reload();
}

void TFrameZaklad::DeleteBookmark()
{
    TDM *d = dm();
    // The record deleted is the one TabTable stands on, which SelectRow keeps in step with the
    // grid.
    if (d && notebook::deleteCurrentBookmark(*d))
        Reload();
}

void TFrameZaklad::RenameBookmark()
{
    TDM *d = dm();
    if (!d || !d->TabTable->Active() || d->TabTable->IsEmpty())
        return;
    // The present name is offered for editing instead of a default one.
    const QString current = d->TabTable->FieldByName(QStringLiteral("Name")).AsString();
    if (askAndSave(QStringLiteral("Изменить имя закладки..."), current,
            [&](const QString &text) { return notebook::renameBookmark(*d, text); }))
        Reload();
}

// Reads the rectangle of the current record, adjusts it to the present rotation of the map and
// shows the result.
void TFrameZaklad::ShowBookmark()
{
    TDM *d = dm();
    TKartoid *map = m_services->map();
    if (!d || !map || !d->TabTable->Active() || d->TabTable->IsEmpty())
        return;
    TTableView &tabs = *d->TabTable;
    // X, Y and X1, Y1 are opposite corners, hence the constructor with two points.
    const QRectF stored(
        QPointF(tabs.FieldByName(QStringLiteral("X")).AsFloat(), tabs.FieldByName(QStringLiteral("Y")).AsFloat()),
        QPointF(tabs.FieldByName(QStringLiteral("X1")).AsFloat(), tabs.FieldByName(QStringLiteral("Y1")).AsFloat()));
    double rotation = 0;
    float cx = 0, cy = 0;
    m_services->mapRotation(rotation, cx, cy);
    // The stored rectangle itself is not changed, so the same bookmark can be shown again under
    // another rotation.
    const QRectF shown = notebook::rotatedBookmarkRect(stored, rotation, cx, cy);
    map->ShowRect(float(shown.left()), float(shown.top()), float(shown.right()), float(shown.bottom()));
    map->RedrawMap();
}
