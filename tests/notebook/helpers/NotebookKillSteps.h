#pragma once
// The steps of the notebook's kill test and a model of what user.dat holds after each of them.
// Step n (from 1) is one notebook operation; the steps run in cycles of eight:
//   0 add group "Группа b"            4 change note "Заметка b+1" (new name, icon, text)
//   1-3 put notes "Заметка n" into it  5 delete note "Заметка b+2"
//   6 add bookmark "Закладка n"       7 delete the previous cycle's group with its notes
// (b is the cycle's first step; the first cycle adds a second bookmark instead of step 7).
// Entities are told apart by their names, so the model needs no engine-assigned IDs.

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <QStringList>
#include <map>

namespace killsteps {

struct Note {
    QString name;
    QString lib;
    QString pic;
    QString text;
    double x = 0;
    double y = 0;
};

struct Bookmark {
    double x = 0, y = 0, x1 = 0, y1 = 0;
    QByteArray bitmap;
};

// What the user's notebook holds: notes by group and name, notes whose group is gone, bookmarks.
struct State {
    std::map<QString, std::map<QString, Note>> groups;
    QStringList orphans;
    std::map<QString, Bookmark> bookmarks;
};

enum class Kind { AddGroup, PutNote, ChangeNote, DeleteNote, AddBookmark, DeleteGroup };

struct Step {
    Kind kind = Kind::AddGroup;
    QString group; // AddGroup, PutNote, DeleteGroup
    QString note; // the note changed or deleted
    Note data; // PutNote, ChangeNote (the new fields)
    QString bookmark;
    Bookmark view;
};

inline QString groupName(int b)
{
    return QStringLiteral("Группа %1").arg(b);
}
inline QString noteName(int n)
{
    return QStringLiteral("Заметка %1").arg(n);
}

// Texts and pictures large enough that writing them takes a while.
inline QString noteText(int n, bool changed)
{
    return QStringLiteral("Текст %1%2 <b>жирный</b> ")
        .arg(n)
        .arg(changed ? QStringLiteral(" изменён") : QString())
        .repeated(40 + n % 7);
}

inline QByteArray bitmapOf(int n)
{
    QByteArray bytes("BM");
    for (int i = 0; i < 24000; ++i)
        bytes.append(char((i * 31 + n * 7) & 0xFF));
    return bytes;
}

inline Step step(int n)
{
    const int r = (n - 1) % 8;
    const int b = n - r;
    Step s;
    switch (r) {
    case 0:
        s.kind = Kind::AddGroup;
        s.group = groupName(b);
        break;
    case 1:
    case 2:
    case 3:
        s.kind = Kind::PutNote;
        s.group = groupName(b);
        s.data = Note { noteName(n), QStringLiteral("DEFAULT"), QString::number(n % 62), noteText(n, false), 100.0 + n,
            200.0 - n };
        break;
    case 4:
        s.kind = Kind::ChangeNote;
        s.note = noteName(b + 1);
        s.data = Note { noteName(n), QStringLiteral("ZNAK"), QString::number(n % 5), noteText(n, true), 0, 0 };
        break;
    case 5:
        s.kind = Kind::DeleteNote;
        s.note = noteName(b + 2);
        break;
    case 7:
        if (b > 1) {
            s.kind = Kind::DeleteGroup;
            s.group = groupName(b - 8);
            break;
        }
        [[fallthrough]];
    default:
        s.kind = Kind::AddBookmark;
        s.bookmark = QStringLiteral("Закладка %1").arg(n);
        s.view = Bookmark { 10.0 * n, 20.0 * n, 10.0 * n + 640, 20.0 * n + 480, bitmapOf(n) };
        break;
    }
    return s;
}

inline void apply(State &state, const Step &s)
{
    switch (s.kind) {
    case Kind::AddGroup:
        state.groups[s.group];
        break;
    case Kind::PutNote:
        state.groups[s.group][s.data.name] = s.data;
        break;
    case Kind::ChangeNote:
    case Kind::DeleteNote:
        for (auto &[group, notes] : state.groups) {
            auto it = notes.find(s.note);
            if (it == notes.end())
                continue;
            Note note = it->second;
            notes.erase(it);
            if (s.kind == Kind::ChangeNote) {
                note.name = s.data.name;
                note.lib = s.data.lib;
                note.pic = s.data.pic;
                note.text = s.data.text;
                notes[note.name] = note; // the position stays
            }
        }
        break;
    case Kind::AddBookmark:
        state.bookmarks[s.bookmark] = s.view;
        break;
    case Kind::DeleteGroup:
        state.groups.erase(s.group);
        break;
    }
}

inline State stateAfter(int steps)
{
    State state;
    for (int n = 1; n <= steps; ++n)
        apply(state, step(n));
    return state;
}

// One line per group, note, orphan and bookmark, in name order, with every stored field.
inline QString canonical(const State &state)
{
    QStringList lines;
    for (const auto &[group, notes] : state.groups) {
        lines << QStringLiteral("group %1").arg(group);
        for (const auto &[name, n] : notes)
            lines << QStringLiteral("  note %1|%2|%3|%4|%5|%6")
                         .arg(name, n.lib, n.pic)
                         .arg(n.x)
                         .arg(n.y)
                         .arg(QString::fromLatin1(
                             QCryptographicHash::hash(n.text.toUtf8(), QCryptographicHash::Md5).toHex()));
    }
    for (const QString &orphan : state.orphans)
        lines << QStringLiteral("orphan note %1").arg(orphan);
    for (const auto &[name, v] : state.bookmarks)
        lines << QStringLiteral("bookmark %1|%2|%3|%4|%5|%6")
                     .arg(name)
                     .arg(v.x)
                     .arg(v.y)
                     .arg(v.x1)
                     .arg(v.y1)
                     .arg(QString::fromLatin1(QCryptographicHash::hash(v.bitmap, QCryptographicHash::Md5).toHex()));
    return lines.join(QLatin1Char('\n'));
}

} // namespace killsteps
