#include "MessageBoxes.h"

#include "MessageHook.h"

#include <QApplication>
#include <QMessageBox>

namespace messages {
namespace {

    bool showBox(Kind kind, const QString &caption, const QString &text)
    {
        const QString title = caption.isEmpty() ? QApplication::applicationName() : caption;
        switch (kind) {
        case Kind::Information:
            QMessageBox::information(nullptr, title, text);
            return true;
        case Kind::Warning:
            QMessageBox::warning(nullptr, title, text);
            return true;
        case Kind::Error:
            QMessageBox::critical(nullptr, title, text);
            return true;
        case Kind::Question:
            return QMessageBox::question(nullptr, title, text, QMessageBox::Ok | QMessageBox::Cancel)
                == QMessageBox::Ok;
        }
        return false;
    }

} // namespace

void useMessageBoxes() { setDefault(showBox); }

} // namespace messages
