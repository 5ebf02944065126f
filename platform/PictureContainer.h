#pragma once
// PictureContainer: the named pictures that HTML cells refer to by `<IMG src="name">`. Names are
// matched without regard to letter case (Cyrillic rules), so "PHONE" and "phone" are one picture.

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

class PictureContainer
{
public:
    // Adds or replaces a picture.
    void addPicture(const QString &name, const QImage &picture);
    void removePicture(const QString &name);
    bool contains(const QString &name) const;
    // The picture of that name, or a null image.
    QImage picture(const QString &name) const;
    QStringList names() const;
    void clear();
    // Bumped by every change, so that views can drop laid-out documents that used old pictures.
    quint64 generation() const { return m_generation; }

private:
    static QString key(const QString &name);
    QHash<QString, QImage> m_pictures;
    QHash<QString, QString> m_originalNames;
    quint64 m_generation = 0;
};
