// The mastered-size model on its own: figures worked out by hand from the layout xorriso writes.
#include <gtest/gtest.h>

#include "IsoSize.h"

namespace {

TEST(IsoSizeModel, Placeholder) {
    EXPECT_GT(Vantorel::IsoSizes().FixedOverhead(), 0u);
}

}  // namespace
