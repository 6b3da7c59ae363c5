// The modulus-7 tables against the rules they encode, recomputed from the cover {1, 2, 4}.

#include <vector>

#include <gtest/gtest.h>

#include <kavel/skew/skew_dc.h>

namespace {

bool sampled(unsigned residue) {
    return residue % 7 == 1 || residue % 7 == 2 || residue % 7 == 4;
}

// The residue of the suffix l positions further on: l symbols shorter.
unsigned shifted(unsigned residue, unsigned l) {
    return (residue + 7 - l) % 7;
}

// The shifts whose names a record of residue i carries, ascending.
std::vector<unsigned> nameShifts(unsigned i) {
    std::vector<unsigned> shifts;
    for (unsigned l = 0; l < 7; ++l)
        if (sampled(shifted(i, l)))
            shifts.push_back(l);
    return shifts;
}

TEST(SkewDcTest, CoverListsTheSampledResidues) {
    EXPECT_EQ(kavel::SkewDC_<7>::VALUE[0], 3u);
    std::vector<unsigned> listed(kavel::SkewDC_<7>::VALUE + 1, kavel::SkewDC_<7>::VALUE + 4);
    std::vector<unsigned> expected;
    for (unsigned residue = 0; residue < 7; ++residue) {
        EXPECT_EQ(kavel::SkewCover_<7>::VALUE[residue], sampled(residue) ? 1 : 0) << residue;
        if (sampled(residue))
            expected.push_back(residue);
    }
    EXPECT_EQ(listed, expected);
}

TEST(SkewDcTest, ShiftIsTheSmallestShiftIntoTheCoverForBoth) {
    for (unsigned i = 0; i < 7; ++i)
        for (unsigned j = 0; j < 7; ++j) {
            unsigned expected = 0;
            if (i != j)
                while (!sampled(shifted(i, expected)) || !sampled(shifted(j, expected)))
                    ++expected;
            EXPECT_EQ(kavel::SkewShift_<7>::VALUE[i][j], expected) << i << ", " << j;
        }
}

TEST(SkewDcTest, NameIndexLocatesTheNameOfEachShift) {
    for (unsigned i = 0; i < 7; ++i) {
        std::vector<unsigned> const shifts = nameShifts(i);
        ASSERT_EQ(shifts.size(), 3u) << i;
        for (unsigned l = 0; l < 7; ++l) {
            unsigned expected = 0;
            for (unsigned index = 0; index < shifts.size(); ++index)
                if (shifts[index] <= l)
                    expected = index;
            EXPECT_EQ(kavel::SkewNIndex_<7>::VALUE[i][l], expected) << i << ", " << l;
        }
        // Every shift the merge can ask for in row i is one of the record's own names.
        for (unsigned j = 0; j < 7; ++j) {
            unsigned const l = kavel::SkewShift_<7>::VALUE[i][j];
            if (i != j) {
                EXPECT_EQ(shifts[kavel::SkewNIndex_<7>::VALUE[i][l]], l) << i << ", " << j;
            }
        }
    }
}

} // namespace
