#pragma once
// A set of map category numbers 0..512 000 (the filter and pick sets of a map control), kept as
// 32 002 words of 16 bits: category c is bit c mod 16 of word c div 16. Every bit starts set.
// Numbers outside the range are ignored by set() and read as clear by test().

#include <cstdint>
#include <vector>

class CategorySet
{
public:
    static constexpr int MaxCategory = 512000;

    CategorySet()
        : m_words(32002, 0xFFFF)
    {
    }

    void set(int category, bool on)
    {
        if (category < 0 || category > MaxCategory)
            return;
        const uint16_t mask = uint16_t(1u << (category % 16));
        if (on)
            m_words[size_t(category / 16)] |= mask;
        else
            m_words[size_t(category / 16)] &= uint16_t(~mask);
    }

    bool test(int category) const
    {
        if (category < 0 || category > MaxCategory)
            return false;
        return m_words[size_t(category / 16)] & (1u << (category % 16));
    }

private:
    std::vector<uint16_t> m_words;
};
