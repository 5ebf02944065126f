#include "Fonts.h"

#include <QFont>
#include <QStringList>

namespace fonts {

void installSubstitutions()
{
    static const bool done = [] {
        const QStringList sans{QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
        const QStringList serif{QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")};
        QFont::insertSubstitutions(QStringLiteral("Arial Cyr"), sans);
        QFont::insertSubstitutions(QStringLiteral("Arial"), sans);
        QFont::insertSubstitutions(QStringLiteral("Times New Roman Cyr"), serif);
        QFont::insertSubstitutions(QStringLiteral("Times New Roman"), serif);
        QFont::insertSubstitutions(QStringLiteral("Tahoma"), {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
        return true;
    }();
    (void)done;
}

} // namespace fonts
