// The block buffer against a plain vector of the same bytes, through random
// appends, truncations and overwrites that cross block boundaries.

#include "story_format/code_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace ink::story_format {
namespace {

// copy_to writes to a bare pointer, so the vector must have its full size beforehand.
std::vector<std::uint8_t> contents(const code_buffer& code) {
    std::vector<std::uint8_t> out(code.size());
    code.copy_to(out.data());
    return out;
}

TEST(code_buffer, holds_what_a_plain_vector_holds_through_random_edits) {
    // The fixed seed repeats the same edits on every run, so a failing step number can be reached
    // again.
    std::mt19937 random(7);
    code_buffer code;
    std::vector<std::uint8_t> model;
    auto next_byte = [&] { return static_cast<std::uint8_t>(random()); };
    for (int step = 0; step < 20000; ++step) {
        switch (random() % 8) {
            case 0:
            case 1:
            case 2: {  // an instruction
                const std::size_t count = 1 + random() % 6;
                // append returns the start of count new bytes in a row, which the caller fills in.
                // Each byte goes into the buffer and the model in the same statement, so the two
                // cannot drift apart.
                std::uint8_t* at = code.append(count);
                for (std::size_t k = 0; k < count; ++k) model.push_back(at[k] = next_byte());
                break;
            }
            case 3: {  // raw bytes, sometimes longer than a block
                // One draw in four allows up to 299999 bytes, the others at most 99. A length of 0
                // can come up too, so an empty append is covered.
                std::vector<std::uint8_t> bytes(random() % 4 == 0 ? random() % 300000 : random() % 100);
                for (std::uint8_t& b : bytes) b = next_byte();
                code.append_bytes(bytes);
                model.insert(model.end(), bytes.begin(), bytes.end());
                break;
            }
            case 4:  // a retraction, maybe back into the block before
                if (!model.empty()) {
                    // Removes 0 to 7 bytes, capped by the size, because an unsigned subtraction
                    // below zero would wrap to a huge length. The model shrinks first and the
                    // buffer is cut to its new size.
                    model.resize(model.size() - std::min<std::size_t>(model.size(), random() % 8));
                    code.truncate(model.size());
                }
                break;
            case 5:  // a patch anywhere
                // A word needs four bytes, so its last start is size - 4; with exactly 4 bytes,
                // the modulus is 1 and the offset 0. A smaller size would make the modulus zero or
                // wrap it.
                if (model.size() >= 4) {
                    const std::size_t at = random() % (model.size() - 3);
                    const std::uint32_t word = random();
                    code.store_word(at, word);
                    // The low byte comes first whatever the machine: 0x01020304 is stored as 04 03
                    // 02 01.
                    for (int k = 0; k < 4; ++k) model[at + k] = static_cast<std::uint8_t>(word >> (8 * k));
                }
                break;
            default:
                if (!model.empty()) {
                    const std::size_t at = random() % model.size();
                    ASSERT_EQ(code.byte_at(at), model[at]) << "step " << step << ", offset " << at;
                }
                break;
        }
        ASSERT_EQ(code.size(), model.size());
    }
    EXPECT_GT(model.size(), 2u << 20);  // many blocks, the largest ones among them
    EXPECT_EQ(contents(code), model);
    // Taken before move_to empties the source below.
    const code_buffer copy = code;
    EXPECT_EQ(contents(copy), model);

    // The two bytes already present show that move_to adds behind what the vector holds instead of
    // replacing it. The comparison therefore starts two bytes in.
    std::vector<std::uint8_t> moved{9, 9};
    code.move_to(moved);
    EXPECT_EQ(code.size(), 0u);
    ASSERT_EQ(moved.size(), model.size() + 2);
    EXPECT_TRUE(std::equal(model.begin(), model.end(), moved.begin() + 2));
}

// Each refused call misses by a single byte: offset 3 of 3 bytes, a word over bytes 0 to 3, and a
// cut to length 4, which would be growth. Cutting to 0 is allowed, and after it even offset 0 is
// refused.
TEST(code_buffer, refuses_offsets_past_its_end) {
    code_buffer code;
    code.append(3);
    EXPECT_THROW((void)code.byte_at(3), std::logic_error);
    EXPECT_THROW(code.store_word(0, 1), std::logic_error);
    EXPECT_THROW(code.truncate(4), std::logic_error);
    code.truncate(0);
    EXPECT_EQ(code.size(), 0u);
    EXPECT_THROW((void)code.byte_at(0), std::logic_error);
}

}  // namespace
}  // namespace ink::story_format
