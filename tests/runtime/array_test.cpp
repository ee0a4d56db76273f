/*
 * Tests rt::Array, the vector of Values inside an array Value, mostly on rows made by NewArray
 * with a byte room reserved for their texts. Row builds such a row from Long texts, and Texts
 * turns any array into strings so it can be compared with a plain vector. The tests check that
 * texts still read back after cells are copied, moved, grown past the block, sorted, swapped or
 * taken out of a dropped row. A randomised test runs the same operations on an Array and on a
 * std::vector model and compares them after every step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "runtime/value.h"

using rt::Value;

namespace {

// Gives each index its own text of 31 characters for a one-digit i, so every cell of a Row holds a
// long text; Long(3) is "a long text number 3 of the row".
std::string Long(int i) { return "a long text number " + std::to_string(i) + " of the row"; }

// Nil cells become "<nil>", so an array grown by resize compares equal to a model padded with
// "<nil>".
std::vector<std::string> Texts(const rt::Array& a) {
    std::vector<std::string> out;
    for (const Value& v : a) out.push_back(v.IsNil() ? "<nil>" : v.ToText());
    return out;
}

// A row as the data sets build it: cells in its block, long texts in its room.
Value Row(int cells) {
    // The room is exactly the summed byte length of the texts to come; for Row(4) that is 4 × 31 =
    // 124.
    std::size_t room = 0;
    for (int i = 0; i < cells; ++i) room += Long(i).size();
    Value row = Value::NewArray(std::size_t(cells), room);
    // PutText counts cells from 1, hence i + 1; it returns false outside the row, so each
    // EXPECT_TRUE confirms the cell exists.
    for (int i = 0; i < cells; ++i) EXPECT_TRUE(row.PutText(std::size_t(i + 1), Long(i)));
    return row;
}

}  // namespace

// Cells copied or moved out of a row, and an array handle kept after the row value is cleared,
// must all still read their texts.
TEST(Array, RowTextsOutliveTheirRowAndReadTheSame) {
    Value row = Row(4);
    ASSERT_EQ(row.Size(), 4u);
    // Value indexing is 1-based, so row[2] is the second cell, Long(1), with kind letter C.
    EXPECT_EQ(row[2].Kind(), 'C');
    // Arr() exposes the 0-based vector, so index 1 is the same second cell.
    EXPECT_EQ((*row.Arr())[1].TextView(), Long(1));
    EXPECT_TRUE(row[2] == Value(Long(1)));

    Value copied = (*row.Arr())[0];
    Value moved = std::move((*row.Arr())[3]);
    const std::string& ref = (*row.Arr())[2].Text();  // stays put while the cell lives
    EXPECT_EQ(ref, Long(2));
    // Text() gives the same string object on each call while the cell lives.
    EXPECT_EQ(&ref, &(*row.Arr())[2].Text());
    rt::ArrayRef held = row.Arr();
    row = Value();
    EXPECT_EQ((*held)[1].Text(), Long(1));
    // Once the array is released, copied and moved must still hold their own texts.
    held.reset();
    EXPECT_EQ(copied.Text(), Long(0));
    EXPECT_EQ(moved.Text(), Long(3));
}

TEST(Array, RowKeepsItsTextsWhenItGrowsOrIsTakenApart) {
    Value row = Row(3);
    rt::Array& cells = *row.Arr();
    // Fifty pushes take the cells out of the row's block, and the three earlier texts must survive
    // the move.
    for (int i = 0; i < 50; ++i) cells.push_back(i);  // the cells leave the block
    // Inserting at position 1 shifts the old second and third cells to indexes 2 and 3.
    cells.insert(cells.begin() + 1, Value("x"));
    EXPECT_EQ(cells[0].Text(), Long(0));
    EXPECT_EQ(cells[2].Text(), Long(1));
    EXPECT_EQ(cells[3].Text(), Long(2));
    // The fill value is a reference into the same vector, which reallocates while it grows; every
    // new cell, up to index 499, must still be a copy of Long(0).
    cells.resize(500, cells[0]);  // filled from one of its own cells while they move
    EXPECT_EQ(cells[499].Text(), Long(0));

    Value other = Row(2);
    // Moving the whole Array out and then dropping its row leaves the taken cells with their
    // texts.
    rt::Array taken = std::move(*other.Arr());
    other = Value();
    EXPECT_EQ(Texts(taken), (std::vector<std::string>{Long(0), Long(1)}));

    // A text put in when the room is used up, or after the cells moved, is an ordinary one.
    Value small = Value::NewArray(2, 5);
    // Long(7) is 31 bytes against a room of 5, and "short" comes after it; both must read back
    // whatever storage they got.
    small.PutText(1, Long(7));
    small.PutText(2, "short");
    EXPECT_EQ(small[1].Text(), Long(7));
    EXPECT_EQ(small[2].Text(), "short");
    // The row has two cells, so 3 is refused; a number value has no cells at all.
    EXPECT_FALSE(small.PutText(3, "out of range"));
    EXPECT_FALSE(Value(1).PutText(1, "x"));
}

// std::sort moves and swaps cells inside the row; the comparator sorts texts in descending order.
TEST(Array, SortingAndSwappingCellsKeepTheTexts) {
    Value row = Row(6);
    rt::Array& cells = *row.Arr();
    std::sort(cells.begin(), cells.end(),
              [](const Value& a, const Value& b) { return a.TextView() > b.TextView(); });
    std::vector<std::string> want;
    for (int i = 0; i < 6; ++i) want.push_back(Long(i));
    // Sorting through reverse iterators puts want in descending order, matching the comparator's
    // >.
    std::sort(want.rbegin(), want.rend());
    EXPECT_EQ(Texts(cells), want);
    Value other = Row(2);
    // After the swap, cells holds the other row's texts, and these must outlive that row once it
    // is cleared.
    cells.swap(*other.Arr());
    other = Value();
    EXPECT_EQ(Texts(cells), (std::vector<std::string>{Long(0), Long(1)}));
}

// The vector's operations, on a row's own cells and on a grown buffer, against std::vector.
TEST(Array, BehavesAsAVectorOfValues) {
    // A fixed seed makes a failing round and step repeat, and both are reported in the assertion
    // message.
    std::mt19937 rnd(20261213);
    for (int round = 0; round < 40; ++round) {
        // Rows of 0 to 4 cells, so the empty array is covered too.
        Value row = Row(int(rnd() % 5));
        rt::Array& a = *row.Arr();
        std::vector<std::string> model = Texts(a);
        for (int step = 0; step < 60; ++step) {
            // The size is taken before the operation, so every index below is drawn from the
            // current array.
            const std::size_t n = a.size();
            // Half the texts are long and half are short numbers "0" to "99", mixing both kinds of
            // text in one array.
            const std::string t = rnd() % 2 ? Long(int(rnd() % 100)) : std::to_string(rnd() % 100);
            switch (rnd() % 9) {
                case 0:
                    a.push_back(Value(t));
                    model.push_back(t);
                    break;
                case 1: {
                    // The position runs from 0 to n inclusive, so inserting at the end is covered.
                    const std::size_t at = n ? rnd() % (n + 1) : 0;
                    a.insert(a.begin() + long(at), Value(t));
                    model.insert(model.begin() + long(at), t);
                    break;
                }
                case 2:
                    if (n) {
                        const std::size_t at = rnd() % n;
                        a.erase(a.begin() + long(at));
                        model.erase(model.begin() + long(at));
                    }
                    break;
                case 3: {
                    const std::size_t to = rnd() % 8;
                    // New size 0 to 7; cells added by growth are nil, which the model records as
                    // "<nil>".
                    a.resize(to);
                    model.resize(to, "<nil>");
                    break;
                }
                case 4:
                    if (n) {  // an element of the array itself, inserted into it
                        const std::size_t from = rnd() % n;
                        // a[from] refers into a itself, so insert must copy the value before
                        // shifting the cells over it.
                        a.insert(a.begin(), a[from]);
                        model.insert(model.begin(), std::string(model[from]));
                    }
                    break;
                case 5: {
                    // Copy-constructs and then move-assigns back, so both paths must keep the
                    // texts.
                    rt::Array copy = a;
                    a = std::move(copy);
                    break;
                }
                case 6:
                    if (n > 1) {
                        // Inserts the array's own first two cells at its end; this needs at least
                        // two cells.
                        a.insert(a.end(), a.begin(), a.begin() + 2);
                        const std::vector<std::string> head(model.begin(), model.begin() + 2);
                        model.insert(model.end(), head.begin(), head.end());
                    }
                    break;
                case 7:
                    if (n) {
                        // With one cell, front and back are the same cell swapped with itself.
                        std::swap(a.front(), a.back());
                        std::swap(model.front(), model.back());
                    }
                    break;
                default:
                    // Replaces every cell with two copies of t.
                    a.assign({Value(t), Value(t)});
                    model.assign(2, t);
                    break;
            }
            ASSERT_EQ(Texts(a), model) << "round " << round << " step " << step;
        }
    }
}

TEST(Array, LongListsAndListsReadBack) {
    // Built with one cell more than kInlineCells and no room; the last 1-based index, kInlineCells
    // + 1, starts nil.
    Value big = Value::NewArray(rt::Value::kInlineCells + 1);
    EXPECT_EQ(big.Size(), rt::Value::kInlineCells + 1);
    EXPECT_TRUE(big[rt::Value::kInlineCells + 1].IsNil());
    EXPECT_TRUE(big.PutText(1, Long(1)));  // no room kept: an ordinary text
    // Push appends, so the new text sits at 1-based index kInlineCells + 2.
    big.Push(Long(2));
    EXPECT_EQ(big[1].Text(), Long(1));
    EXPECT_EQ(big[rt::Value::kInlineCells + 2].Text(), Long(2));
    // List takes mixed values: the number 1 reads as "1" and the nil value as "<nil>".
    Value list = Value::List({1, Long(3), Value()});
    EXPECT_EQ(Texts(*list.Arr()), (std::vector<std::string>{"1", Long(3), "<nil>"}));
}
