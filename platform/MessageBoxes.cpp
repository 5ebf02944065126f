#include "MessageBoxes.h"

#include "MessageHook.h"

#include <QApplication>
#include <QMessageBox>

namespace messages {
namespace {

    bool showBox(Kind kind, const QString &caption, const QString &text)
    {
        const QString title = caption.isEmpty() ? QApplication::applicationName() : caption;
        // Over the window the user works in, so the box is modal to it and centred on it.
        QWidget *parent = QApplication::activeWindow();
        switch (kind) {
        case Kind::Information:
            QMessageBox::information(parent, title, text);
            return true;
        case Kind::Warning:
            QMessageBox::warning(parent, title, text);
            return true;
        case Kind::Error:
            QMessageBox::critical(parent, title, text);
            return true;
        case Kind::Question:
            return QMessageBox::question(parent, title, text, QMessageBox::Ok | QMessageBox::Cancel)
                == QMessageBox::Ok;
        case Kind::YesNo:
            return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No)
                == QMessageBox::Yes;
        }
        return false;
    }

} // namespace

void useMessageBoxes() { setDefault(showBox); }

} // namespace messages
