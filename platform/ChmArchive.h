#pragma once
// ChmArchive: a compiled HTML help document (the help and the firms' articles stored in the data
// store) read from memory with libmspack's CHM decompressor. Every file of the document (pages,
// pictures, the table of contents) is unpacked once when the document is opened and looked up by
// name without regard to case. A damaged document opens with the files that could be unpacked,
// or not at all; nothing is written to disk.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

class ChmArchive
{
public:
    // Limits that bound what a damaged or hostile document can make us allocate.
    static constexpr qint64 kMaxFileSize = qint64(32) * 1024 * 1024;
    static constexpr qint64 kMaxTotalSize = qint64(256) * 1024 * 1024;
    static constexpr int kMaxFiles = 20000;

    // Reads the document in `bytes`. False when it is not a readable compiled help document or
    // none of its files can be unpacked.
    bool open(const QByteArray &bytes);

    bool isEmpty() const { return m_files.isEmpty(); }
    // Names as stored, each beginning with "/" ("/index.html"), in the document's order.
    QStringList fileNames() const { return m_names; }
    bool contains(const QString &name) const;
    // The unpacked bytes of a file; `name` with or without the leading "/". Empty when absent.
    QByteArray file(const QString &name) const;

    // From the document's system file: the page shown first and the table of contents (both
    // names with a leading "/"); empty when the document does not say.
    QString defaultTopic() const { return m_defaultTopic; }
    QString contentsFile() const { return m_contentsFile; }
    QString title() const { return m_title; }

private:
    void readSystemFile();

    QStringList m_names;
    QHash<QString, QByteArray> m_files; // key: lower-case name with a leading "/"
    QString m_defaultTopic, m_contentsFile, m_title;
};
