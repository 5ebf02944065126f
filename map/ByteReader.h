#pragma once
// ByteReader: a bounds-checked little-endian cursor over a block of bytes that it does not own.
// A read that would pass the end (or the current limit) reads nothing, leaves the position where
// it was and sets a sticky error flag, so a caller may read a whole record and check once.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// Map records are copied byte for byte between the stream and memory.
static_assert(std::endian::native == std::endian::little, "the map engine assumes a little-endian host");

class ByteReader
{
public:
    ByteReader(const char *data, size_t size) : m_data(data), m_size(size), m_end(size) {}

    size_t pos() const { return m_pos; }
    size_t size() const { return m_size; }
    // Bytes left before the current limit.
    size_t remaining() const { return m_end - m_pos; }
    bool atEnd() const { return m_pos >= m_end; }
    bool failed() const { return m_failed; }
    void clearError() { m_failed = false; }

    // Moves to an absolute position inside the current limit.
    bool seek(size_t pos)
    {
        if (pos > m_end)
            return fail();
        m_pos = pos;
        return true;
    }

    bool skip(size_t n)
    {
        if (n > remaining())
            return fail();
        m_pos += n;
        return true;
    }

    // Pointer to the next n bytes (and steps over them), or nullptr when they are not all there.
    const char *take(size_t n)
    {
        if (n > remaining()) {
            fail();
            return nullptr;
        }
        const char *p = m_data + m_pos;
        m_pos += n;
        return p;
    }

    bool read(void *dst, size_t n)
    {
        const char *p = take(n);
        if (!p)
            return false;
        if (n)
            std::memcpy(dst, p, n);
        return true;
    }

    template <typename T>
    bool read(T &value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        return read(&value, sizeof(T));
    }

    // Narrows the readable range to the next n bytes (a record that states its own length);
    // returns the previous limit for restoreLimit. False (limit unchanged) when n bytes are not there.
    bool pushLimit(size_t n, size_t &previous)
    {
        if (n > remaining())
            return fail();
        previous = m_end;
        m_end = m_pos + n;
        return true;
    }
    void restoreLimit(size_t previous) { m_end = previous; }
    size_t limit() const { return m_end; }

    // Value of type T at byte offset `offset` of a block obtained from take().
    template <typename T>
    static T at(const char *block, size_t offset)
    {
        T value;
        std::memcpy(&value, block + offset, sizeof(T));
        return value;
    }

private:
    bool fail()
    {
        m_failed = true;
        return false;
    }

    const char *m_data;
    size_t m_size;
    size_t m_end;
    size_t m_pos = 0;
    bool m_failed = false;
};
