/*
 * Stores images and the spellings of their names in two hashes under one folded key, which every
 * lookup goes through first. Both hashes are filled and emptied together, so they hold the same
 * keys.
 */
#include "PictureContainer.h"

#include "MiniHtml.h"

QString PictureContainer::key(const QString &name)
{
    return minihtml::pictureKey(name);
}

void PictureContainer::addPicture(const QString &name, const QImage &picture)
{
    const QString k = key(name);
    if (k.isEmpty())
        return;
    m_pictures.insert(k, picture);
    // Adding "PHONE" after "Phone" replaces the spelling as well as the image, so names() lists
    // one entry.
    m_originalNames.insert(k, name.trimmed());
    ++m_generation;
}

void PictureContainer::removePicture(const QString &name)
{
    const QString k = key(name);
    // An unknown name leaves the generation alone, so views keep their laid-out documents.
    if (m_pictures.remove(k)) {
        m_originalNames.remove(k);
        ++m_generation;
    }
}

bool PictureContainer::contains(const QString &name) const
{
    return m_pictures.contains(key(name));
}

QImage PictureContainer::picture(const QString &name) const
{
    return m_pictures.value(key(name));
}

QStringList PictureContainer::names() const
{
    QStringList result = m_originalNames.values();
    result.sort(Qt::CaseInsensitive);
    return result;
}

void PictureContainer::clear()
{
    if (m_pictures.isEmpty())
        return;
    m_pictures.clear();
    m_originalNames.clear();
    ++m_generation;
}
