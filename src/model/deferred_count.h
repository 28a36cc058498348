#pragma once

#include "platform/errors.h"

#include <cstdint>
#include <functional>
#include <utility>

// A count that is worked out when it is first read. Counting the rows of a
// large result costs a pass over it, and while the rows still arrive that
// pass holds up their reading; most reports never ask for the count, and one
// asked for after the last row costs nothing.
class DeferredCount
{
public:
    DeferredCount() = default;
    DeferredCount(int32_t value) : m_value(value) {}
    DeferredCount &operator=(int32_t value)
    {
        m_value = value;
        m_count = nullptr;
        return *this;
    }

    // count is called at most once, at the first read or at Settle.
    void Defer(std::function<int32_t()> count) { m_count = std::move(count); }

    operator int32_t() const
    {
        Settle();
        return m_value;
    }

    // Works the count out now, while what it counts is still as it was. A
    // count that fails leaves 0 and throws.
    void Settle() const
    {
        if (!m_count)
            return;
        const std::function<int32_t()> count = std::exchange(m_count, nullptr);
        m_value = 0;
        m_value = count();
    }

    // As Settle, for those that go on when the count cannot be had: it stays 0.
    void SettleOrZero() const
    {
        try {
            Settle();
        } catch (const FscError &) {
        }
    }

private:
    mutable int32_t m_value = 0;
    mutable std::function<int32_t()> m_count;
};
