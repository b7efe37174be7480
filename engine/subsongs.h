// The songs one module holds: game music often shares one order list between the title tune,
// the level tunes and the jingles, each started by the game at an order of its own. The first
// song is the one played from order 0; every order its flow never reaches that starts a flow of
// its own begins a further song, and the orders that flow plays belong to it.
//
// Told from passes alone ("play from this order until the pass ends: which orders did it play,
// and how long did it take"), so that every format's player answers it by its own rules.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct OrderPass {
    std::vector<bool> orders;      // by order index: played during the pass
    std::uint64_t nanoseconds = 0; // the pass's length; 0 when it plays no row
};

struct Subsong {
    std::uint32_t nStartOrder = 0;
    std::uint64_t nDurationMs = 0;  // one pass, rounded down
};

using PassFromOrder = std::function<OrderPass(std::uint32_t startOrder)>;

// The songs among the first songLength orders, the one from order 0 first, then by start order.
// An order whose pass plays no row starts none.
std::vector<Subsong> FindSubsongs(std::uint32_t songLength, const PassFromOrder& pass);
