#include "MessageHook.h"

#include <cstdio>

namespace messages {
namespace {

    Hook &hook()
    {
        static Hook current;
        return current;
    }

    Hook &fallback()
    {
        static Hook current;
        return current;
    }

    bool writeOut(Kind kind, const QString &caption, const QString &text)
    {
        const QByteArray line = (caption.isEmpty() ? text : caption + QStringLiteral(": ") + text).toUtf8();
        std::fprintf(stderr, "%s\n", line.constData());
        return kind != Kind::Question && kind != Kind::YesNo;
    }

} // namespace

void setHook(Hook newHook) { hook() = std::move(newHook); }

void setDefault(Hook newFallback) { fallback() = std::move(newFallback); }

bool show(Kind kind, const QString &caption, const QString &text)
{
    if (hook())
        return hook()(kind, caption, text);
    if (fallback())
        return fallback()(kind, caption, text);
    return writeOut(kind, caption, text);
}

} // namespace messages
