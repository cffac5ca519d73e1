/*
 * Builds the Huffman side of a dynamic deflate block. code_lengths turns symbol counts into
 * limited code lengths, codes_of turns lengths into the bits to send, and run_length packs the
 * lengths for the header. They share no state but what the caller passes in, and the lengths must
 * exist before either of the other two can run.
 */
#include "platform/render/deflate_codes.hpp"

#include <algorithm>

namespace platform::render::deflate {

void code_lengths(const std::uint32_t* freq, unsigned n, unsigned limit, std::uint8_t* lengths) {
    std::fill(lengths, lengths + n, 0);
    std::array<std::uint32_t, 288> order{};  // used symbols, rarest first
    unsigned used = 0;
    for (unsigned s = 0; s < n; ++s)
        if (freq[s]) order[used++] = s;
    // Equal counts keep symbol order, so the same input gives the same code.
    std::stable_sort(order.begin(), order.begin() + used, [&](unsigned a, unsigned b) { return freq[a] < freq[b]; });
    // Two queues: the leaves in that order, and the joined nodes, made in order of weight.
    std::array<std::uint64_t, 2 * 288> weight{};
    std::array<std::uint16_t, 2 * 288> parent{};
    for (unsigned i = 0; i < used; ++i) weight[i] = freq[order[i]];
    unsigned leaf = 0, joined = used;
    // Takes the lighter front of the two queues. On a tie the leaf goes first, which keeps the
    // tree shallow; a joined node counts only once it is made.
    auto lightest = [&](unsigned made) { return leaf < used && (joined >= made || weight[leaf] <= weight[joined]) ? leaf++ : joined++; };
    for (unsigned made = used; made < 2 * used - 1; ++made) {
        const unsigned a = lightest(made), b = lightest(made);
        weight[made] = weight[a] + weight[b];
        parent[a] = parent[b] = static_cast<std::uint16_t>(made);
    }
    std::array<std::uint8_t, 2 * 288> depth{};
    std::array<unsigned, 32> per_length{};
    // A parent has a higher index than its children, so going down from just below the root finds
    // its depth already set. Depths stop at 31 to stay inside per_length.
    for (int node = static_cast<int>(2 * used) - 3; node >= 0; --node) {
        depth[static_cast<unsigned>(node)] = static_cast<std::uint8_t>(std::min<unsigned>(depth[parent[static_cast<unsigned>(node)]] + 1, 31));
        if (static_cast<unsigned>(node) < used) ++per_length[depth[static_cast<unsigned>(node)]];
    }
    for (unsigned l = limit + 1; l < 32; ++l) {
        per_length[limit] += per_length[l];
        per_length[l] = 0;
    }
    // Code space used, in units of one code at the limit; a full code uses 1 << limit.
    std::uint32_t total = 0;
    for (unsigned l = 1; l <= limit; ++l) total += per_length[l] << (limit - l);
    // Over-full: a leaf at the limit goes, and one higher up becomes two a level down.
    while (total > (1u << limit)) {
        // Splitting the higher leaf costs no space, so each pass frees one unit and keeps the
        // number of symbols. With limit 3 and counts 1, 1, 2, 4, 8 the depths 4, 4, 3, 2, 1 are
        // cut to 3, 3, 3, 2, 1, a total of 9; one pass makes them 3, 3, 3, 3, 1, a total of 8.
        --per_length[limit];
        for (unsigned l = limit - 1; l > 0; --l)
            if (per_length[l]) {
                --per_length[l];
                per_length[l + 1] += 2;
                break;
            }
        --total;
    }
    // The rarest symbols get the longest codes.
    unsigned next = 0;
    for (unsigned l = limit; l > 0; --l)
        for (unsigned k = 0; k < per_length[l]; ++k) lengths[order[next++]] = static_cast<std::uint8_t>(l);
}

void codes_of(const std::uint8_t* lengths, unsigned n, std::uint16_t* codes) {
    std::array<unsigned, 16> per_length{}, next{};
    for (unsigned s = 0; s < n; ++s) ++per_length[lengths[s]];
    // Unused symbols take no code space; counted, they would shift the first code of every length.
    per_length[0] = 0;
    for (unsigned l = 1, code = 0; l < 16; ++l) {
        // Lengths 2, 1, 3, 3 give first codes 0, 10 and 110 in binary; the last symbol gets 111.
        code = (code + per_length[l - 1]) << 1;
        next[l] = code;
    }
    for (unsigned s = 0; s < n; ++s) {
        const unsigned l = lengths[s];
        unsigned code = l ? next[l]++ : 0, reversed = 0;
        for (unsigned i = 0; i < l; ++i) reversed |= ((code >> i) & 1u) << (l - 1 - i);
        codes[s] = static_cast<std::uint16_t>(reversed);
    }
}

void run_length(Header& h) {
    // Both codes' lengths are read as one sequence, so a run may cross from the literals into the
    // distances.
    const unsigned n = h.literal_count + h.distance_count;
    for (unsigned i = 0; i < n;) {
        const std::uint8_t v = h.lengths[i];
        unsigned run = 1;
        while (i + run < n && h.lengths[i + run] == v) ++run;
        i += run;
        auto emit = [&](std::uint8_t symbol, std::uint8_t extra) {
            h.symbols.push_back(symbol);
            h.extras.push_back(extra);
            ++h.freq[symbol];
        };
        if (v == 0) {
            // 140 zeros become one symbol 18 with extra 127 (138 zeros) and two plain zeros.
            for (; run >= 11; run -= std::min(run, 138u)) emit(18, static_cast<std::uint8_t>(std::min(run, 138u) - 11));
            if (run >= 3) {
                emit(17, static_cast<std::uint8_t>(run - 3));
                run = 0;
            }
            for (; run; --run) emit(0, 0);
            continue;
        }
        // Symbol 16 repeats the length before it, so the value itself goes first: eight 8s become
        // 8, a 16 with extra 3 (six more) and another 8.
        emit(v, 0);
        --run;
        for (; run >= 3; run -= std::min(run, 6u)) emit(16, static_cast<std::uint8_t>(std::min(run, 6u) - 3));
        for (; run; --run) emit(v, 0);
    }
}

}  // namespace platform::render::deflate
