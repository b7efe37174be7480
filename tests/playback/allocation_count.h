// Counts the allocations made on the calling thread while a scope lives, through a replacement of
// the global operator new (every form of it, so that new and delete always pair up).
#pragma once

#include <cstddef>

class AllocationCount {
public:
    AllocationCount();
    ~AllocationCount();
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;

    // Allocations on this thread since the scope began.
    std::size_t Count() const;

private:
    std::size_t m_nStart;
};
