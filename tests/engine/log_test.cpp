#include <gtest/gtest.h>

#include "engine/log.hpp"

namespace {

// The memory sink keeps the latest lines only, so a run of any length holds a bounded log.
TEST(MemorySink, KeepsTheLatestLinesUpToItsCapacity) {
    engine::MemorySink sink(3);
    for (int i = 1; i <= 5; ++i) sink.write(engine::LogLevel::Info, "", "line " + std::to_string(i));
    EXPECT_EQ(sink.messages(), (std::vector<std::string>{"line 3", "line 4", "line 5"}));
    EXPECT_TRUE(sink.contains("line 5"));
    EXPECT_FALSE(sink.contains("line 1"));

    engine::MemorySink ring;
    for (std::size_t i = 0; i < 3 * engine::MemorySink::kDefaultCapacity; ++i)
        ring.write(engine::LogLevel::Error, "", "x");
    EXPECT_EQ(ring.entries().size(), engine::MemorySink::kDefaultCapacity);
}

}  // namespace
