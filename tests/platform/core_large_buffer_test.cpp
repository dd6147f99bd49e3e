#include "zentorix/platform/large_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>

using zentorix::platform::LargeBuffer;

// Small buffers come from the heap, large ones from a mapping of their own;
// both must hold every byte written, survive a move and free themselves
// (the sanitizer build reports a leak or a stray access).
TEST(LargeBuffer, HoldsEveryByteWhateverItsSize) {
    for (std::size_t size : {std::size_t{1}, std::size_t{4096}, (std::size_t{1} << 20) - 1, std::size_t{1} << 20,
                             std::size_t{3'061'143}, (std::size_t{4} << 20) + 1}) {
        LargeBuffer buffer(size);
        ASSERT_TRUE(buffer) << size;
        ASSERT_EQ(buffer.size(), size);
        for (std::size_t i = 0; i < size; ++i) buffer.data()[i] = static_cast<uint8_t>(i * 7);

        LargeBuffer moved(std::move(buffer));
        EXPECT_EQ(buffer.size(), 0u);
        EXPECT_EQ(buffer.data(), nullptr);
        LargeBuffer assigned(16);
        assigned = std::move(moved);
        ASSERT_EQ(assigned.size(), size);
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < size; ++i) wrong += assigned.data()[i] != static_cast<uint8_t>(i * 7);
        EXPECT_EQ(wrong, 0u) << size;
    }
    LargeBuffer empty;
    EXPECT_TRUE(empty);
    EXPECT_EQ(empty.size(), 0u);
}
