// TXemTextForm: the text dialog "Текстовая метка" of the map engine.

#include "VvodText.h"

#include "Kartoid.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

TXemTextForm::TXemTextForm(TKartoid *map)
    : QDialog(map, Qt::Tool | Qt::WindowStaysOnTopHint)
    , m_map(map)
{
    setObjectName(QStringLiteral("TXemTextForm"));
    setWindowTitle(QStringLiteral("Текстовая метка"));
    VybFont = new QComboBox(this);
    Ugol = new QSlider(Qt::Horizontal, this);
    // The slider counts tenths of a degree: 900 is 90 degrees, and the range stops one step short
    // of a full turn.
    Ugol->setRange(0, 3599);
    SizeFont = new QSpinBox(this);
    SizeFont->setRange(1, 10000);
    Edit1 = new QLineEdit(this);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Шрифт"), VybFont);
    form->addRow(QStringLiteral("Угол наклона"), Ugol);
    form->addRow(QStringLiteral("Размер шрифта"), SizeFont);
    form->addRow(QStringLiteral("Текст"), Edit1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(BitBtn1, 0, Qt::AlignRight);

    // All four change signals lead to apply(), which reads every control again. They also fire
    // when code sets a value, which is why Load() raises m_loading.
    connect(Edit1, &QLineEdit::textChanged, this, [this] { apply(); });
    connect(VybFont, &QComboBox::currentIndexChanged, this, [this] { apply(); });
    connect(Ugol, &QSlider::valueChanged, this, [this] { apply(); });
    connect(SizeFont, &QSpinBox::valueChanged, this, [this] { apply(); });
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

TXemTextForm *TXemTextForm::forMap(TKartoid &map)
{
    // The dialog is a direct child of its map, so this search finds the one made earlier, and the
    // map deletes it along with itself.
    if (auto *form = map.findChild<TXemTextForm *>(QString(), Qt::FindDirectChildrenOnly))
        return form;
    return new TXemTextForm(&map);
}

void TXemTextForm::Load()
{
    // Without this flag the first control filled below would make apply() post a mix of new and
    // leftover values.
    m_loading = true;
    TXemMapText text;
    m_map->GetBufferText(text);
    // Index 1 is FontSystem1, the face a stored font choice of 1 selects; index 0 FontSystem.
    VybFont->clear();
    VybFont->addItem(m_map->Options().FontSystem());
    VybFont->addItem(m_map->Options().FontSystem1());
    VybFont->setCurrentIndex(text.FontIndex == 1 ? 1 : 0);
    Ugol->setValue(int(text.Angle));
    // The box holds whole numbers from 1 to 10000: a size of 12.7 shows as 12, and one below 1
    // shows as 1.
    SizeFont->setValue(int(text.FontSize));
    Edit1->setText(text.Text);
    m_loading = false;
}

void TXemTextForm::Execute()
{
    Load();
    // Fixes the size before centring, which uses it: on a screen 1920 wide starting at 0, a dialog
    // 300 wide gets x = 959 - 149 = 810.
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
}

void TXemTextForm::apply()
{
    if (m_loading)
        return;
    TXemMapText text;
    // Starts from the buffered object so that fields without a control here keep their values;
    // with no text to fetch there is nothing to change.
    if (!m_map->GetBufferText(text))
        return;
    text.Angle = Ugol->value();
    // Any index but 1, including the -1 of an empty list, is stored as 0.
    text.FontIndex = uint8_t(VybFont->currentIndex() == 1 ? 1 : 0);
    text.FontSize = float(SizeFont->value());
    text.Text = Edit1->text();
    if (!m_map->SetBufferText(text))
        return;
    // An empty text is not stored: the map keeps the last one.
    m_map->PostObject();
    m_map->RedrawMap();
    m_map->update();
}
