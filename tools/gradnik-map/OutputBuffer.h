#pragma once
// OutputBuffer: a growing byte buffer that the dump writers append to, flushed to a C stream in
// large blocks (a big map dumps hundreds of megabytes, so nothing is written piecemeal). Without
// a stream the bytes stay in memory, which the tests read back.

#include <QString>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

class OutputBuffer
{
public:
    // `file` = nullptr keeps everything in memory (see data()).
    explicit OutputBuffer(std::FILE *file = nullptr) : m_file(file) { m_data.reserve(kFlushSize + 4096); }
    ~OutputBuffer() { flush(); }
    OutputBuffer(const OutputBuffer &) = delete;
    OutputBuffer &operator=(const OutputBuffer &) = delete;

    void put(char c)
    {
        m_data.push_back(c);
        maybeFlush();
    }
    void put(std::string_view text)
    {
        m_data.append(text);
        maybeFlush();
    }
    void put(const char *text) { put(std::string_view(text)); }
    // Text as UTF-8.
    void putText(const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        put(std::string_view(utf8.constData(), size_t(utf8.size())));
    }

    template <typename Int>
    void putInt(Int value)
    {
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof(buf), value);
        put(std::string_view(buf, size_t(r.ptr - buf)));
    }

    // Shortest decimal form that reads back as the same float / double; "null" for values JSON
    // cannot hold (infinities and NaN).
    void putFloat(float value) { putReal(value); }
    void putDouble(double value) { putReal(value); }

    // A JSON string literal: UTF-8, with quotes, backslashes and control characters escaped.
    void putJsonString(const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        m_data.push_back('"');
        for (const char ch : utf8) {
            const auto c = static_cast<unsigned char>(ch);
            switch (c) {
            case '"':
                m_data.append("\\\"");
                break;
            case '\\':
                m_data.append("\\\\");
                break;
            case '\n':
                m_data.append("\\n");
                break;
            case '\r':
                m_data.append("\\r");
                break;
            case '\t':
                m_data.append("\\t");
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof(buf), "\\u%04x", unsigned(c));
                    m_data.append(buf);
                } else {
                    m_data.push_back(ch);
                }
            }
        }
        m_data.push_back('"');
        maybeFlush();
    }

    // Writes what is buffered to the stream; false once any write failed.
    bool flush()
    {
        if (m_file && !m_data.empty()) {
            if (std::fwrite(m_data.data(), 1, m_data.size(), m_file) != m_data.size())
                m_failed = true;
            m_data.clear();
        }
        if (m_file && std::fflush(m_file) != 0)
            m_failed = true;
        return !m_failed;
    }
    bool failed() const { return m_failed; }

    // Everything written so far (only meaningful without a stream).
    const std::string &data() const { return m_data; }

private:
    static constexpr size_t kFlushSize = 1 << 20;

    template <typename Real>
    void putReal(Real value)
    {
        if (!std::isfinite(value)) {
            put(std::string_view("null"));
            return;
        }
        char buf[40];
        const auto r = std::to_chars(buf, buf + sizeof(buf), value);
        put(std::string_view(buf, size_t(r.ptr - buf)));
    }

    void maybeFlush()
    {
        if (m_file && m_data.size() >= kFlushSize) {
            if (std::fwrite(m_data.data(), 1, m_data.size(), m_file) != m_data.size())
                m_failed = true;
            m_data.clear();
        }
    }

    std::FILE *m_file;
    std::string m_data;
    bool m_failed = false;
};
