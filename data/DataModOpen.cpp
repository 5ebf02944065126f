// TDM: creation and destruction, the opening sequence with its wait window, the database
// password setting, the structure check, and switching the views on and off.

#include "DataMod.h"
#include "MessageHook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>

namespace {

// In the INI file this is the key Password in the section [Database].
const QString kPasswordKey = QStringLiteral("Database/Password");
constexpr int kPasswordLength = 10;

// A fresh database password: letters and digits.
QString randomPassword()
{
    // The easily confused characters I, O, l, 0 and 1 are left out, which leaves 57 symbols.
    static const QString symbols = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789");
    QString password;
    // bounded(57) gives 0 to 56, so the index stays inside the string. The numbers come from the
    // system generator and need no seed.
    for (int i = 0; i < kPasswordLength; ++i)
        password += symbols.at(int(QRandomGenerator::system()->bounded(quint32(symbols.size()))));
    return password;
}

QString relativeName(const QString &folder, const QString &path) { return QDir(folder).relativeFilePath(path); }

} // namespace

// Sets up names and declarations but opens no file; that is left to OpenDatabases, so
// SetupUpdateMode can still point the publisher's database at a package in between.
TDM::TDM(const QString &workingFolder)
    : m_workingFolder(QDir(workingFolder.isEmpty() ? QDir::currentPath() : workingFolder).absolutePath())
    , m_base(std::make_unique<TDatabase>(QStringLiteral("BASE")))
    , m_user(std::make_unique<TDatabase>(QStringLiteral("USER")))
{
    UpdateMode = false;
    m_base->setDatabaseFileName(QDir(m_workingFolder).filePath(QStringLiteral("base/data.dat")));
    m_base->setTempFilesDisabled(true);
    m_base->setAutoIncrementAllowed(false);
    m_user->setDatabaseFileName(QDir(m_workingFolder).filePath(QStringLiteral("base/user.dat")));
    m_user->setAutoIncrementAllowed(true);
    // Tables come before views, because addView looks up its table among the declarations.
    declareTables();
    declareViews();
}

// The views are closed and the address scan is released while the databases and table definitions
// they refer to still exist.
TDM::~TDM()
{
    SetTablesActive(false);
    m_addressScan.reset();
    MapKategRanges.clear();
    FirmIndex.clear();
}

QString TDM::SettingsFileName() const { return QDir(m_workingFolder).filePath(QStringLiteral("gradnik.ini")); }

// The database name is part of the search because Remarks.ADT is declared in both databases. The
// definition stays owned by m_tables, and an unknown name gives null.
TTableDef *TDM::TableDeclaration(const QString &databaseName, const QString &tableName) const
{
    for (const TTableDeclaration &t : m_tables)
        if (t.DatabaseName.compare(databaseName, Qt::CaseInsensitive) == 0
            && t.Table->TableName.compare(tableName, Qt::CaseInsensitive) == 0)
            return t.Table.get();
    return nullptr;
}

// Searches by view name, not table name, since several views can stand over one table.
TTableView *TDM::View(const QString &name) const
{
    for (const auto &view : m_views)
        if (view->Name().compare(name, Qt::CaseInsensitive) == 0)
            return view.get();
    return nullptr;
}

// Every alias other than USER leads to the publisher's database, so "UPDATE" does too.
TDatabase *TDM::databaseOf(const QString &alias) const
{
    return alias.compare(QLatin1String("USER"), Qt::CaseInsensitive) == 0 ? m_user.get() : m_base.get();
}

// Touches the BASE declarations alone; the user's tables keep their self-numbering keys. A second
// pass changes nothing, so SetupUpdateMode and OpenDatabases can both call it.
void TDM::FixPublisherKeyTypes()
{
    for (TTableDeclaration &t : m_tables) {
        if (t.DatabaseName != QLatin1String("BASE"))
            continue;
        for (TFieldDef &field : t.Table->Fields)
            if (field.Type == TFieldType::AutoInc)
                field.Type = TFieldType::Integer;
    }
}

bool TDM::SchemaMatches(const TTableDef &declared, const TTableDef &stored) { return schemaMatches(declared, stored); }

// Brings existing tables to their declared structure and stops at the first failure, with the
// reason in m_openError. Tables declared with checked set to false are passed over.
bool TDM::UpgradeSchemas()
{
    for (const TTableDeclaration &t : m_tables) {
        if (!t.Checked)
            continue;
        TDatabase *db = databaseOf(t.DatabaseName);
        if (!db->TableExists(t.Table->TableName))
            continue;
        TTableDef stored;
        if (!db->ReadStructure(t.Table->TableName, stored)) {
            m_openError = db->LastError();
            return false;
        }
        if (SchemaMatches(*t.Table, stored))
            continue;
        if (!db->RestructureTable(*t.Table)) {
            m_openError
                = QStringLiteral("Не удаётся перестроить таблицу %1: %2").arg(t.Table->TableName, db->LastError());
            return false;
        }
    }
    return true;
}

// The address scan is not in m_views, so OpenDatabases and the destructor handle it separately.
void TDM::SetTablesActive(bool active)
{
    for (const auto &view : m_views)
        view->setActive(active); // a view that fails is skipped; the others still open or close
}

void TDM::DetachMasters()
{
    for (const auto &view : m_views)
        view->clearMasterLink();
}

// Call this before OpenDatabases, which then opens the package file in place of base/data.dat and
// moves the BASE views over to the name UPDATE.
void TDM::SetupUpdateMode(const QString &packageFileName)
{
    FixPublisherKeyTypes();
    UpdateMode = true;
    m_base->Close();
    m_base->setDatabaseName(QStringLiteral("UPDATE"));
    m_base->setDatabaseFileName(QDir(m_workingFolder).filePath(QStringLiteral("UPDATE/") + packageFileName));
    // Without their master links the detail views show all rows of the package and not just those
    // of one current master row.
    DetachMasters();
    MainTable->setFiltered(false);
    MainTable->OnFilterRecord = nullptr;
}

// Common exit for a failed opening: views close before their databases, the text is kept and
// shown, and the result is false so that callers can return it directly.
bool TDM::failOpen(const QString &text)
{
    SetTablesActive(false);
    m_base->Close();
    m_user->Close();
    m_openError = text;
    messages::showError(text);
    return false;
}

// The password comes from the settings file. A new installation (neither database file exists
// yet) gets a fresh random one written there; existing files are never given a new password.
bool TDM::obtainPassword(QString &password)
{
    QSettings settings(SettingsFileName(), QSettings::IniFormat);
    password = settings.value(kPasswordKey).toString();
    if (!password.isEmpty())
        return true;
    QStringList existing;
    // One existing file is enough to refuse a new password, because that file was made with the
    // old one.
    for (TDatabase *db : {m_base.get(), m_user.get()})
        if (QFileInfo::exists(db->DatabaseFileName()))
            existing << relativeName(m_workingFolder, db->DatabaseFileName());
    if (!existing.isEmpty())
        return failOpen(QStringLiteral("В файле настроек gradnik.ini нет пароля базы данных, а файлы базы (%1) уже "
                                       "существуют. Без прежнего пароля их нельзя открыть, а новый пароль сделал бы "
                                       "их недоступными. Верните пароль в gradnik.ini (раздел [Database], ключ "
                                       "Password). Программа будет закрыта.")
                            .arg(existing.join(QStringLiteral(", "))));
    password = randomPassword();
    settings.setValue(kPasswordKey, password);
    settings.sync();
    // Checked before any database is created: a password that did not reach the settings file
    // would leave the new files unopenable at the next start.
    if (settings.status() != QSettings::NoError || settings.value(kPasswordKey).toString() != password)
        return failOpen(QStringLiteral("Не удаётся записать пароль базы данных в файл настроек %1. Программа будет "
                                       "закрыта.")
                            .arg(SettingsFileName()));
    return true;
}

// A newly created file counts as success. On failure the message has already been shown, so the
// caller just returns.
bool TDM::openDatabase(TDatabase &database)
{
    const QString name = relativeName(m_workingFolder, database.DatabaseFileName());
    switch (database.Open(true)) {
    case TOpenStatus::Opened:
    case TOpenStatus::Created:
        return true;
    case TOpenStatus::NotADatabase:
        return failOpen(QStringLiteral("Не удаётся открыть базу данных «%1»: пароль из gradnik.ini к ней не подходит, "
                                       "файл повреждён или не является базой данных. Файл оставлен без изменений. "
                                       "Программа будет закрыта.")
                            .arg(name));
    case TOpenStatus::Failed:
        break;
    }
    return failOpen(QStringLiteral("Не удаётся открыть базу данных «%1»: %2. Программа будет закрыта.")
                        .arg(name, database.LastError()));
}

// The order matters: password, both files, missing tables, structure check, commit, then the views
// and the data loaded from them. A false result means failOpen has already reported the reason.
bool TDM::OpenDatabases(bool showWaitWindow)
{
    m_openError.clear();
    // The wait window stays from here to whichever return ends the sequence.
    struct WaitWindow {
        std::function<void(bool)> hook;
        ~WaitWindow()
        {
            if (hook)
                hook(false);
        }
    } wait;
    if (showWaitWindow && OnWaitWindow) {
        wait.hook = OnWaitWindow;
        wait.hook(true);
    }
    FixPublisherKeyTypes();
    // Tested before Open, which can report Created: a missing publisher's file would otherwise be
    // replaced by an empty one. It also comes before a new password could be written.
    if (PublisherDatabaseRequired && !UpdateMode && !QFileInfo::exists(m_base->DatabaseFileName()))
        return failOpen(QStringLiteral("Не найдена база данных справочника «base/data.dat» в папке «%1». Запустите "
                                       "программу из папки, в которую установлен справочник, или восстановите этот "
                                       "файл. Программа будет закрыта.")
                            .arg(QDir::toNativeSeparators(m_workingFolder)));
    QString password;
    if (!obtainPassword(password))
        return false;
    m_base->setPassword(password);
    m_user->setPassword(password);
    if (!openDatabase(*m_base) || !openDatabase(*m_user))
        return false;
    MapKategRanges.clear();

    // Missing tables are created and differing ones restructured in one transaction per file.
    auto baseTransaction = std::make_unique<TTransaction>(*m_base);
    auto userTransaction = std::make_unique<TTransaction>(*m_user);
    for (const auto &view : m_views) {
        // Lets the wait window repaint during the loop; without an application object there are no
        // events to process.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        // The first test catches views still named BASE, the second those renamed by an earlier
        // pass, for example to UPDATE.
        if (view->DatabaseName().toUpper() == QLatin1String("BASE")
            || view->DatabaseName().compare(m_base->DatabaseName(), Qt::CaseInsensitive) == 0) {
            view->setDatabase(m_base.get());
            view->setDatabaseName(m_base->DatabaseName());
        }
        if (UpdateMode)
            view->clearMasterLink();
        TDatabase *db = view->Database();
        // Where several views share a table, the first one creates it and the others find it
        // there.
        if (!db->TableExists(view->TableName()) && !db->CreateTable(view->TableDef()))
            return failOpen(QStringLiteral("Не удаётся создать таблицу %1 в базе %2: %3. Программа будет закрыта.")
                                .arg(view->TableName(), db->DatabaseName(), db->LastError()));
    }
    // In update mode the package's tables keep the structure they came with.
    if (!UpdateMode && !UpgradeSchemas())
        return failOpen(m_openError + QStringLiteral(". Программа будет закрыта."));
    if (!baseTransaction->commit() || !userTransaction->commit())
        return failOpen(QStringLiteral("Не удаётся сохранить структуру базы данных: %1. Программа будет закрыта.")
                            .arg(m_base->LastError() + m_user->LastError()));
    baseTransaction.reset();
    userTransaction.reset();
    // Runs once the structure is committed and before the views are opened.
    if (OnDatabasesOpen)
        OnDatabasesOpen();
    SetTablesActive(true);
    if (m_addressScan)
        m_addressScan->setActive(true);
    // These steps read the views, so they follow SetTablesActive. A package opened for updating
    // skips them all.
    if (!UpdateMode) {
        ApplyMapKategVisibility();
        LoadFirmLogos();
        BuildFirmIndex();
        LoadMapKategRanges();
        ResetFirmFilter();
    }
    return true;
}
